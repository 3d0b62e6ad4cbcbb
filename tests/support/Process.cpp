/*
 * Starts child processes for tests, captures their output and ends them together with the object
 * that owns them. Spawn forks, learns through a pipe whether exec worked, and records the pid in a
 * shared set that KillStrayDescendants consults. A child's data lives in a heap-allocated State,
 * which a reader thread fills under a mutex while ReadLine and WaitForLine take lines out.
 * Running, Wait, Terminate and the destructor collect the exit status through Reap. The sweep
 * needs AdoptOrphans to have been called first, or orphaned grandchildren go to another process.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "support/Wait.h"

extern char** environ;

namespace ostrel::e2e {
namespace {

// Children owned by a live Process; the stray sweep leaves them to their owner.
std::mutex ownedMutex;
// Guarded by ownedMutex. A pid stays here until its Process is destroyed, even after the child has
// been reaped.
std::set<pid_t> ownedPids;

// Resetting to -1 makes a second call on the same variable do nothing, which the cleanup paths
// rely on.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Takes the error as an argument because cleanup before the throw can overwrite errno.
std::runtime_error SystemError(const std::string& what, int error) {
  return std::runtime_error(what + ": " + std::strerror(error));
}

}  // namespace

// ---------------------------------------------------------------------------
// Environment

Environment Environment::Inherited() {
  Environment env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto eq = text.find('=');
    // Only the first '=' separates, so "A=b=c" gives the name A and the value "b=c"; entries with
    // no name are dropped.
    if (eq == std::string::npos || eq == 0) continue;
    env.vars_[text.substr(0, eq)] = text.substr(eq + 1);
  }
  return env;
}

Environment& Environment::set(const std::string& name, const std::string& value) {
  vars_[name] = value;
  return *this;
}

Environment& Environment::Unset(const std::string& name) {
  vars_.erase(name);
  return *this;
}

Environment& Environment::Apply(const EnvOverrides& overrides) {
  for (const auto& [name, value] : overrides) {
    // An override without a value removes the variable, which differs from setting it to an empty
    // string.
    if (value) {
      set(name, *value);
    } else {
      Unset(name);
    }
  }
  return *this;
}

std::optional<std::string> Environment::get(const std::string& name) const {
  const auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Environment::Entries() const {
  std::vector<std::string> result;
  result.reserve(vars_.size());
  for (const auto& [name, value] : vars_) result.push_back(name + "=" + value);
  return result;
}

// ---------------------------------------------------------------------------
// Helpers

int ExitStatus(int rawWaitStatus) {
  // Follows the shell's convention: exit(3) gives 3, and death by SIGKILL (9) gives 128 + 9 = 137.
  if (WIFEXITED(rawWaitStatus)) return WEXITSTATUS(rawWaitStatus);
  if (WIFSIGNALED(rawWaitStatus)) return 128 + WTERMSIG(rawWaitStatus);
  return -1;
}

std::optional<std::filesystem::path> FindExecutable(const std::string& name,
                                                    const std::string& searchPath) {
  auto executable = [](const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return std::nullopt;
  // A name with a slash is taken as a path and never looked up in searchPath.
  if (name.find('/') != std::string::npos) {
    if (executable(name)) return std::filesystem::path(name);
    return std::nullopt;
  }
  std::stringstream dirs(searchPath);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty element, as between the colons of "/bin::/usr/bin", means the current directory.
    if (dir.empty()) dir = ".";
    const auto candidate = std::filesystem::path(dir) / name;
    if (executable(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  return FindExecutable(name, path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
}

// ---------------------------------------------------------------------------
// Orphans

void AdoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::map<pid_t, pid_t> ParentsOfAllProcesses() {
  std::map<pid_t, pid_t> parents;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const auto name = entry.path().filename().string();
    // Only the all-digit entries of /proc are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    // A process can end between the listing and this read; it is then left out.
    if (!std::getline(stat, text)) continue;
    // The command name is in parentheses and may itself hold spaces or ')'.
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    // For "42 (a) b) S 7" the text after the last ')' is " S 7", which gives state S and parent 7.
    std::istringstream rest(text.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent) parents[static_cast<pid_t>(std::stol(name))] = parent;
  }
  return parents;
}

std::vector<pid_t> ProcessTree(pid_t root) {
  const auto parents = ParentsOfAllProcesses();
  if (parents.find(root) == parents.end()) return {};
  std::vector<pid_t> tree{root};
  // The vector is also the work queue: children appended here are visited later in the same loop.
  // An index is used because push_back can invalidate iterators.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, parent] : parents) {
      if (parent == tree[i]) tree.push_back(pid);
    }
  }
  return tree;
}

namespace {

std::vector<pid_t> StrayDescendants() {
  const auto all = ParentsOfAllProcesses();
  std::set<pid_t> owned;
  {
    // The set is copied so that the lock is not held during the walk.
    const std::lock_guard lock(ownedMutex);
    owned = ownedPids;
  }
  std::vector<pid_t> result;
  std::vector<pid_t> frontier{::getpid()};
  while (!frontier.empty()) {
    const pid_t parent = frontier.back();
    frontier.pop_back();
    for (const auto& [pid, itsParent] : all) {
      // Skipping an owned child also skips everything below it, because it never enters the
      // frontier.
      if (itsParent != parent || owned.count(pid) != 0) continue;
      result.push_back(pid);
      frontier.push_back(pid);
    }
  }
  return result;
}

}  // namespace

int KillStrayDescendants() {
  std::set<pid_t> seen;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  // Each round takes a new snapshot, since a process may fork between being listed and being
  // killed. The loop ends when no stray is left or after five seconds.
  while (Clock::now() < deadline) {
    const auto strays = StrayDescendants();
    if (strays.empty()) break;
    for (const pid_t pid : strays) {
      seen.insert(pid);
      ::kill(pid, SIGKILL);
    }
    // Killed children of ours stay zombies until reaped; killed grandchildren
    // come to us (we are their subreaper) once their parent is gone.
    for (const pid_t pid : strays) ::waitpid(pid, nullptr, WNOHANG);
    std::this_thread::sleep_for(10ms);
  }
  // Counts distinct pids, so a stray met in several rounds counts once.
  return static_cast<int>(seen.size());
}

// ---------------------------------------------------------------------------
// Process

struct Process::State {
  pid_t pid = -1;
  std::string name;
  // Set once waitpid has collected the child or failed; from then on status is final and Reap
  // returns at once.
  bool reaped = false;
  int status = -1;

  // Captured standard output: a reader thread drains the pipe all the time, so
  // a chatty child never blocks on a full pipe nobody reads.
  int outFd = -1;
  // A byte written to wake[1] gets the reader out of a poll that has no timeout.
  std::array<int, 2> wake{-1, -1};
  std::thread reader;
  // Guards lines, partial, all and ended, which the reader thread shares with the callers.
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;
  // Bytes after the last newline, kept until the rest of their line arrives.
  std::string partial;
  // Everything read so far; taking lines from the queue does not shorten it.
  std::string all;
  bool ended = false;

  void ReadLoop() {
    std::array<char, 4096> buffer{};
    for (;;) {
      std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {wake[0], POLLIN, 0}}};
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // Checked before the output, so a request to stop wins even when unread data is waiting.
      if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) break;
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t count = ::read(outFd, buffer.data(), buffer.size());
      if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // Zero means that every write end of the pipe is closed, including copies inherited by the
      // child's own children.
      if (count <= 0) break;
      const std::lock_guard lock(mutex);
      all.append(buffer.data(), static_cast<size_t>(count));
      partial.append(buffer.data(), static_cast<size_t>(count));
      size_t newline = 0;
      // One read may hold several lines or part of one: "ab\ncd" queues "ab" and leaves "cd" in
      // partial.
      while ((newline = partial.find('\n')) != std::string::npos) {
        lines.push_back(partial.substr(0, newline));
        partial.erase(0, newline + 1);
      }
      changed.notify_all();
    }
    const std::lock_guard lock(mutex);
    // A last line without a newline is still delivered, and before ended is set.
    if (!partial.empty()) lines.push_back(std::move(partial));
    partial.clear();
    ended = true;
    changed.notify_all();
  }

  void StopReader() {
    // A descendant that left the process group may still hold the pipe open, so end of file cannot
    // be relied on to finish the thread. The descriptors are closed after the join because the
    // thread uses them until then.
    if (reader.joinable()) {
      const char byte = 0;
      [[maybe_unused]] const auto written = ::write(wake[1], &byte, 1);
      reader.join();
    }
    CloseFd(outFd);
    CloseFd(wake[0]);
    CloseFd(wake[1]);
  }
};

Process Process::Spawn(const std::vector<std::string>& argv, SpawnOptions options) {
  if (argv.empty()) throw std::invalid_argument("Process::spawn: empty argv");
  const auto searchPath = options.env.get("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  const auto path = FindExecutable(argv[0], searchPath);
  if (!path) throw std::runtime_error("cannot start " + argv[0] + ": no such executable");

  // Everything the child needs is prepared before fork: between fork and exec
  // only async-signal-safe calls are allowed, the test process has threads.
  std::vector<std::string> envStrings = options.env.Entries();
  std::vector<std::string> argStrings = argv;
  auto pointers = [](std::vector<std::string>& strings) {
    // The extra slot stays null and ends the array as execve requires. The pointers refer into
    // strings, which must stay alive and unchanged until the fork.
    std::vector<char*> result(strings.size() + 1, nullptr);
    std::transform(strings.begin(), strings.end(), result.begin(),
                   [](std::string& text) { return text.data(); });
    return result;
  };
  std::vector<char*> args = pointers(argStrings);
  std::vector<char*> envp = pointers(envStrings);
  const std::string program = path->string();
  const std::string workDir = options.workingDirectory.string();

  int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int logFd = -1;
  if (!options.logFile.empty()) {
    logFd = ::open(options.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0) {
      const int error = errno;
      CloseFd(devNull);
      throw SystemError("cannot open log " + options.logFile.string(), error);
    }
  }
  std::array<int, 2> outPipe{-1, -1};
  // Reports a failed start. The write end is close-on-exec, so a successful execve closes it and
  // the parent reads end of file, while a failure sends errno.
  std::array<int, 2> errorPipe{-1, -1};
  auto closeAll = [&] {
    CloseFd(devNull);
    CloseFd(logFd);
    CloseFd(outPipe[0]);
    CloseFd(outPipe[1]);
    CloseFd(errorPipe[0]);
    CloseFd(errorPipe[1]);
  };
  // Without capturing, outPipe stays at -1 and the later closes skip it.
  if ((options.captureStdout && ::pipe2(outPipe.data(), O_CLOEXEC) != 0) ||
      ::pipe2(errorPipe.data(), O_CLOEXEC) != 0) {
    const int error = errno;
    closeAll();
    throw SystemError("pipe", error);
  }

  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    closeAll();
    throw SystemError("fork", error);
  }
  if (child == 0) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would ever come; a changed
    // parent pid reveals that.
    if (::getppid() != parent) ::_exit(127);
    // A blocked signal mask and ignored signals survive execve, so both are reset to keep the test
    // process's settings out of the program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2}) {
      ::sigaction(sig, &byDefault, nullptr);
    }
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    // Captured output goes to the pipe and not the log, while standard error still goes to the
    // log. With neither, the child keeps the inherited stream.
    if (outPipe[1] >= 0) {
      ::dup2(outPipe[1], STDOUT_FILENO);
    } else if (logFd >= 0) {
      ::dup2(logFd, STDOUT_FILENO);
    }
    if (logFd >= 0) ::dup2(logFd, STDERR_FILENO);
    if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) {
      const int error = errno;
      [[maybe_unused]] const auto written = ::write(errorPipe[1], &error, sizeof error);
      ::_exit(127);
    }
    ::execve(program.c_str(), args.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(errorPipe[1], &error, sizeof error);
    ::_exit(127);
  }

  // Both sides set the group, so it is in place whichever runs first.
  ::setpgid(child, child);
  {
    const std::lock_guard lock(ownedMutex);
    ownedPids.insert(child);
  }
  Process process;
  process.state_ = std::make_unique<State>();
  process.state_->pid = child;
  process.state_->name = argv[0];

  // The parent's copy of the write end must be closed first, or the read below would never see end
  // of file.
  CloseFd(errorPipe[1]);
  CloseFd(outPipe[1]);
  CloseFd(devNull);
  CloseFd(logFd);
  int childError = 0;
  ssize_t got = 0;
  do {
    got = ::read(errorPipe[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  CloseFd(errorPipe[0]);
  // A complete int is the child's errno. The child is reaped before the throw, and destroying
  // process then takes its pid out of the owned set.
  if (got == static_cast<ssize_t>(sizeof childError)) {
    CloseFd(outPipe[0]);
    process.Reap(true);
    throw SystemError("cannot start " + program, childError);
  }

  if (options.captureStdout) {
    State& state = *process.state_;
    state.outFd = outPipe[0];
    // A throw from here destroys process, whose destructor kills the child and closes outFd.
    if (::pipe2(state.wake.data(), O_CLOEXEC) != 0) throw SystemError("pipe", errno);
    // The thread keeps a reference to State. Moving the Process hands over only the pointer, so
    // that reference stays valid.
    state.reader = std::thread([&state] { state.ReadLoop(); });
  }
  return process;
}

Process::Process() = default;
// The source is left with a null state_, which is why the other methods test for it.
Process::Process(Process&& other) noexcept = default;

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // The child held so far moves into old, whose destructor kills and reaps it at the end of this
    // block.
    Process old(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

Process::~Process() {
  if (!state_) return;
  // The group outlives its leader when the leader exits first: kill it either way.
  ::kill(-state_->pid, SIGKILL);
  // SIGKILL was sent just before, so this blocking wait is expected to be short. The pid leaves
  // the owned set only after it, which keeps the sweep from reaping the child first.
  Reap(true);
  state_->StopReader();
  const std::lock_guard lock(ownedMutex);
  ownedPids.erase(state_->pid);
}

pid_t Process::Pid() const { return state_ ? state_->pid : -1; }

const std::string& Process::Name() const {
  static const std::string none;
  return state_ ? state_->name : none;
}

void Process::Reap(bool block) {
  if (!state_ || state_->reaped) return;
  int raw = 0;
  pid_t result = 0;
  do {
    // Without block, waitpid returns 0 for a child that is still running, and neither branch below
    // changes anything.
    result = ::waitpid(state_->pid, &raw, block ? 0 : WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == state_->pid) {
    state_->reaped = true;
    state_->status = ExitStatus(raw);
  } else if (result < 0) {
    // Reaped by someone else: the status is lost, but the child is gone.
    state_->reaped = true;
    state_->status = -1;
  }
}

bool Process::Running() {
  // Asking also collects the status of a child that has exited, so FinalStatus has a value once
  // this returns false.
  Reap(false);
  return state_ && !state_->reaped;
}

std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
  if (!state_) return std::nullopt;
  // An empty result means the child was still running at the timeout; it is not killed.
  WaitUntil([this] { return !Running(); }, timeout, 5ms);
  return FinalStatus();
}

std::optional<int> Process::FinalStatus() const {
  if (!state_ || !state_->reaped) return std::nullopt;
  return state_->status;
}

int Process::Terminate(std::chrono::milliseconds grace) {
  if (!state_) return -1;
  // The whole group gets SIGTERM and, if the leader outlasts the grace period, SIGKILL. The last
  // kill below reaches members that outlived their leader.
  if (Running()) {
    ::kill(-state_->pid, SIGTERM);
    if (!Wait(grace)) {
      ::kill(-state_->pid, SIGKILL);
      Reap(true);
    }
  }
  ::kill(-state_->pid, SIGKILL);
  // A child that SIGTERM (15) ended gives 143; -1 means the status was lost.
  return state_->status;
}

void Process::Signal(int signalNumber) {
  // Reaches the leader alone, not its group. After reaping, the pid may belong to another process,
  // so nothing is sent.
  if (state_ && !state_->reaped) ::kill(state_->pid, signalNumber);
}

void Process::KillGroup() {
  if (state_) ::kill(-state_->pid, SIGKILL);
}

std::optional<std::string> Process::ReadLine(std::chrono::milliseconds timeout) {
  if (!state_) return std::nullopt;
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  // Lines queued before the end can still be read afterwards. Without captured output there is no
  // reader to set ended, so the call waits out its timeout.
  state.changed.wait_for(lock, timeout, [&] { return !state.lines.empty() || state.ended; });
  if (state.lines.empty()) return std::nullopt;
  std::string line = std::move(state.lines.front());
  state.lines.pop_front();
  return line;
}

std::optional<std::string> Process::WaitForLine(
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout) {
  // One deadline covers all the lines read, so a child that keeps printing does not extend the
  // wait.
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamping to zero still lets lines that are already queued be examined after the deadline.
    auto line = ReadLine(std::max(left, 0ms));
    if (!line) return std::nullopt;
    // Lines that do not match are consumed and will not come back from ReadLine, but Output still
    // contains them.
    if (match(*line)) return line;
  }
}

std::string Process::Output() const {
  if (!state_) return {};
  // The reader may be appending at this moment, so the copy is made under the lock.
  const std::lock_guard lock(state_->mutex);
  return state_->all;
}

}  // namespace ostrel::e2e
