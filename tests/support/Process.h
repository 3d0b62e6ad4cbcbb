// Child processes of an end-to-end test.
//
// Every child leads its own process group, and a Process object kills that whole
// group when it goes away, so helpers the child started (browser subprocesses,
// for instance) cannot outlive a failed test. The children also get SIGKILL from
// the kernel if the test process itself dies (PR_SET_PDEATHSIG).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::e2e {

// Changes to an environment: a value sets the variable, std::nullopt removes it.
using EnvOverrides = std::map<std::string, std::optional<std::string>>;

// A complete environment for a child.
class Environment {
 public:
  Environment() = default;
  // The environment of the test process itself.
  static Environment Inherited();

  Environment& set(const std::string& name, const std::string& value);
  Environment& Unset(const std::string& name);
  Environment& Apply(const EnvOverrides& overrides);
  std::optional<std::string> get(const std::string& name) const;
  bool contains(const std::string& name) const { return vars_.count(name) != 0; }
  const std::map<std::string, std::string>& Vars() const { return vars_; }
  // "NAME=value" entries, as execve wants them.
  std::vector<std::string> Entries() const;

 private:
  std::map<std::string, std::string> vars_;
};

// The status a shell would report for a raw waitpid() status: the exit code
// (255 for exit(-1)), or 128 + the signal number for a killed process.
int ExitStatus(int rawWaitStatus);

// `name` as execvp would find it on `searchPath`; names with a slash are kept.
// std::nullopt when there is no such executable file.
std::optional<std::filesystem::path> FindExecutable(const std::string& name,
                                                    const std::string& searchPath);

// FindExecutable on the test process's own PATH.
std::optional<std::filesystem::path> FindOnPath(const std::string& name);

struct SpawnOptions {
  // The child's complete environment; PATH in it is used to find argv[0].
  Environment env = Environment::Inherited();
  // Makes the child's standard output readable through ReadLine().
  bool captureStdout = false;
  // Standard error, and standard output unless captured, are appended here;
  // empty: both are inherited from the test process.
  std::filesystem::path logFile;
  // Empty: the test process's working folder.
  std::filesystem::path workingDirectory;

  static SpawnOptions CapturingStdout() {
    SpawnOptions options;
    options.captureStdout = true;
    return options;
  }
};

// Makes the test process adopt orphaned descendants (PR_SET_CHILD_SUBREAPER), so a
// helper that detaches from its parent is still ours to find and kill.
void AdoptOrphans();
// Kills and reaps every descendant of the test process that no live Process owns,
// including adopted orphans. Returns how many there were.
int KillStrayDescendants();

// The parent id of every process on the machine, from /proc/<pid>/stat.
std::map<pid_t, pid_t> ParentsOfAllProcesses();
// `root` and all its descendants, found by their parent ids; empty when `root`
// is gone.
std::vector<pid_t> ProcessTree(pid_t root);

class Process {
 public:
  // Starts argv[0] with the given arguments. Throws std::runtime_error when it
  // cannot be started (not found, not executable, fork failure).
  static Process Spawn(const std::vector<std::string>& argv, SpawnOptions options = {});

  Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Kills the child's whole process group and reaps the child.
  ~Process();

  bool Valid() const { return state_ != nullptr; }
  pid_t Pid() const;
  // argv[0] as given, for messages.
  const std::string& Name() const;

  // True until the child has exited (and been reaped).
  bool Running();
  // Waits up to `timeout` for the child to exit; its shell-like status, or
  // std::nullopt when it is still running.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // The status once the child has been seen to exit.
  std::optional<int> FinalStatus() const;

  // Asks the group to stop (SIGTERM), then kills it (SIGKILL) if the child has
  // not exited within `grace`. Whatever of the group is left after the child
  // exits gets SIGKILL. Returns the child's status.
  int Terminate(std::chrono::milliseconds grace = std::chrono::seconds(3));
  // Sends a signal to the child alone.
  void Signal(int signalNumber);
  // SIGKILL to the whole group, without waiting.
  void KillGroup();

  // The next complete line of captured standard output (without the newline),
  // or std::nullopt at the deadline or once the output has ended.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // Reads lines until one satisfies `match`; lines read on the way are dropped
  // from the queue but stay in Output().
  std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match,
                                         std::chrono::milliseconds timeout);
  // Everything captured so far.
  std::string Output() const;

 private:
  struct State;
  void Reap(bool block);
  std::unique_ptr<State> state_;
};

}  // namespace ostrel::e2e
