// Linux backend of the file copy. Its caller is the drop handler, which copies
// every file dropped on a window into the drop folder under the file's own name;
// the web application watches that folder, so a name must never show up there
// with half its bytes, and a file that is already there must never be clobbered.
//
// The data is written to a file without a name (O_TMPFILE) in the destination
// folder and linked under the final name only once complete: linkat() fails with
// EEXIST when the name exists, which makes "never replace" hold even against
// another process creating the same name at the same moment, and an interrupted
// copy (error, kill, power loss) leaves nothing behind. Where the file system or
// a missing /proc rules that out, a hidden named temporary takes its place and is
// moved with renameat2(RENAME_NOREPLACE), or hard-linked and unlinked where even
// that is refused. Replacing (failIfExists false) is a plain rename() of a named
// temporary, which is atomic: readers see the old file or the new, never a mix.
//
// A source on a network share or a user-space file system may stop answering,
// and a read the file system has taken up then waits in the kernel, beyond any
// signal, until it answers: a thread stuck there would keep the whole process
// from ending. Such sources are read by a child process (cat) into a pipe
// instead; the copy waits on the pipe, asks whether to go on while it waits,
// and when stopped leaves the child to end whenever the share lets it.
//
// Nothing is fsync'ed: a drop copies thousands of small files at times, and the
// copy is no more durable than one made with cp. What is promised is that the
// published name only ever holds all of the bytes.
//
// Attributes: the copy keeps the modification and access time. Its permission
// bits are the source's rwx bits (so a read-only file stays read-only and a
// script stays executable), filtered by the umask like any new file; setuid,
// setgid and sticky bits and the owner are not carried over, since the copy
// belongs to whoever copies.
#include "os/FileCopy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace os {
namespace {

thread_local int t_lastError = 0;

// Hidden, so that listings of the drop folder skip a temporary that a crash left.
constexpr std::string_view kTempPrefix = ".ostrel-copy-";
constexpr int kTempNameAttempts = 100;
constexpr std::size_t kBufferSize = std::size_t{128} * 1024;
// copy_file_range takes at most this per call anyway (the kernel caps a transfer
// just below 2 GiB); larger requests only mean a short count.
constexpr std::size_t kMaxCopyChunk = std::size_t{1} << 30;
// With someone watching, a chunk is what one call copies in well under a second
// even from a slow disk, so that progress moves and a stop takes effect soon.
constexpr std::size_t kWatchedCopyChunk = std::size_t{64} << 20;

// Asked between chunks; null when nobody watches.
using Progress = const CopyProgressRoutine*;

bool GoOn(Progress progress, std::uint64_t copied) {
  return progress == nullptr || (*progress)(copied);
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  [[nodiscard]] int get() const { return fd_; }

  // Network and user-space file systems report a failed write-back only here.
  // Linux releases the descriptor even when close() fails, so it is never retried;
  // EINTR just means the flush was cut short, not that data was lost.
  int Close() {
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
  }

 private:
  int fd_ = -1;
};

// A named temporary in the destination folder, removed again unless published.
class TempName {
 public:
  TempName() = default;
  TempName(const TempName&) = delete;
  TempName& operator=(const TempName&) = delete;
  ~TempName() { Remove(); }

  void Set(int dirFd, std::string name) {
    dirFd_ = dirFd;
    name_ = std::move(name);
  }
  [[nodiscard]] const char* c_str() const { return name_.c_str(); }
  void Release() { name_.clear(); }
  void Remove() {
    if (!name_.empty()) ::unlinkat(dirFd_, name_.c_str(), 0);
    name_.clear();
  }

 private:
  int dirFd_ = -1;
  std::string name_;
};

int OpenRetrying(int dirFd, const char* path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = ::openat(dirFd, path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Refuses anything but a regular file before opening it, so that a device is not
// even opened. O_NONBLOCK covers a FIFO swapped in between the checks: its open
// would otherwise wait for a writer forever.
int OpenSource(const char* path, Fd& source, struct stat& info) {
  struct stat before {};
  if (::stat(path, &before) != 0) return errno;
  if (S_ISDIR(before.st_mode)) return EISDIR;
  if (!S_ISREG(before.st_mode)) return EINVAL;

  const int fd = OpenRetrying(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  source = Fd(fd);
  if (::fstat(fd, &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  // Reads of a regular file should block as usual; some FUSE file systems would
  // answer EAGAIN otherwise.
  if (::fcntl(fd, F_SETFL, 0) != 0) return errno;
  return 0;
}

bool ProcFdUsable() {
  static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
  return usable;
}

std::string MakeTempName() {
  std::uint64_t random = 0;
  if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    // No entropy yet (early boot): names only need to differ, O_EXCL does the rest.
    static thread_local std::uint64_t counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    random = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^
             static_cast<std::uint64_t>(now.tv_sec) ^
             (static_cast<std::uint64_t>(::getpid()) << 40) ^ ++counter;
  }
  std::array<char, 17> hex{};
  auto* end = std::to_chars(hex.data(), hex.data() + hex.size(), random, 16).ptr;
  std::string name(kTempPrefix);
  name.append(hex.data(), end);
  return name;
}

int CreateNamedTemp(int dirFd, mode_t mode, Fd& out, TempName& temp) {
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    std::string name = MakeTempName();
    const int fd = OpenRetrying(dirFd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      out = Fd(fd);
      temp.Set(dirFd, std::move(name));
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

bool WriteAll(int out, const char* data, std::size_t size, int& error) {
  while (size > 0) {
    const ssize_t written = ::write(out, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (written == 0) {  // a regular file only does this when it cannot grow
      error = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies from both files' current offsets until the end of the source; `copied`
// is what went before.
int CopyByReadWrite(int in, int out, Progress progress, std::uint64_t copied) {
  static thread_local std::unique_ptr<char[]> buffer;
  if (!buffer) buffer = std::make_unique<char[]>(kBufferSize);
  ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
  for (;;) {
    const ssize_t got = ::read(in, buffer.get(), kBufferSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    int error = 0;
    if (!WriteAll(out, buffer.get(), static_cast<std::size_t>(got), error)) return error;
    copied += static_cast<std::uint64_t>(got);
    if (!GoOn(progress, copied)) return ECANCELED;
  }
}

// File systems whose reads may wait on a server, or on a process, that stopped
// answering.
bool IsRemoteType(std::string_view type) {
  for (const std::string_view remote :
       {"fuse", "nfs", "cifs", "smb", "9p", "ceph", "afs", "coda", "ncp", "gfs", "gluster",
        "lustre", "ocfs", "davfs", "sshfs", "virtiofs"}) {
    if (type.substr(0, remote.size()) == remote) return true;
  }
  return false;
}

// Looked up by the device number in the mount table, which asks nothing of the
// file system itself; remembered per device.
bool OnRemoteFileSystem(dev_t device) {
  static std::mutex mutex;
  static std::map<dev_t, bool> known;
  const std::lock_guard lock(mutex);
  if (const auto found = known.find(device); found != known.end()) return found->second;
  bool remote = false;
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  while (std::getline(mounts, line)) {
    // id parent major:minor root point options [optional fields] - type source ...
    std::istringstream fields(line);
    std::string id;
    std::string parent;
    std::string numbers;
    fields >> id >> parent >> numbers;
    if (numbers != wanted) continue;
    const auto dash = line.find(" - ");
    if (dash == std::string::npos) break;
    std::istringstream rest(line.substr(dash + 3));
    std::string type;
    rest >> type;
    remote = IsRemoteType(type);
    break;
  }
  known.emplace(device, remote);
  return remote;
}

// Readers stopped while their share did not answer: reaped once they have ended.
void ReapStoppedReaders(pid_t more = 0) {
  static std::mutex mutex;
  static std::vector<pid_t> stopped;
  const std::lock_guard lock(mutex);
  if (more > 0) stopped.push_back(more);
  std::erase_if(stopped, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// How often a copy waiting on its reader asks whether to go on.
constexpr int kReaderPollMs = 100;

// Copies `in` (on a share) through a child process reading it into a pipe.
int CopyThroughReader(int in, int out, Progress progress) {
  ReapStoppedReaders();
  std::array<int, 2> pipe{-1, -1};
  if (::pipe2(pipe.data(), O_CLOEXEC) != 0) return errno;
  Fd readEnd(pipe[0]);
  Fd writeEnd(pipe[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
  std::array<char*, 2> argv{const_cast<char*>("cat"), nullptr};
  pid_t reader = -1;
  const int spawned = ::posix_spawn(&reader, "/bin/cat", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return spawned;
  writeEnd = Fd();  // the reader's alone: its end is what ends the data

  static thread_local std::unique_ptr<char[]> buffer;
  if (!buffer) buffer = std::make_unique<char[]>(kBufferSize);
  std::uint64_t copied = 0;
  int error = 0;
  for (;;) {
    pollfd ready{readEnd.get(), POLLIN, 0};
    const int polled = ::poll(&ready, 1, kReaderPollMs);
    if (polled < 0 && errno != EINTR) {
      error = errno;
      break;
    }
    if (polled <= 0) {
      if (!GoOn(progress, copied)) {
        error = ECANCELED;
        break;
      }
      continue;
    }
    const ssize_t got = ::read(readEnd.get(), buffer.get(), kBufferSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    if (!WriteAll(out, buffer.get(), static_cast<std::size_t>(got), error)) break;
    copied += static_cast<std::uint64_t>(got);
    if (!GoOn(progress, copied)) {
      error = ECANCELED;
      break;
    }
  }
  if (error != 0) {
    ::kill(reader, SIGKILL);
    ReapStoppedReaders(reader);
    return error;
  }
  int status = 0;
  while (::waitpid(reader, &status, 0) < 0 && errno == EINTR) {
  }
  // The reader says nothing of why it failed; the share's error was an I/O one.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : EIO;
}

// Errors by which a file system says it cannot do the operation for these two
// files, as opposed to an error of the copy itself (EIO, ENOSPC, EDQUOT, ...).
bool IsUnsupported(int error) {
  switch (error) {
    case EXDEV:
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:  // also ENOTSUP, the same value on Linux
    case ENOTTY:
    case EBADF:
    case EPERM:
      return true;
    default:
      return false;
  }
}

// Fills `out` (new and empty) with the bytes of `in`, fastest way first: a clone
// shares the source's blocks (btrfs, XFS), copy_file_range stays in the kernel or
// on the server, and read/write works everywhere.
int CopyData(int in, int out, const struct stat& info, Progress progress) {
  if (OnRemoteFileSystem(info.st_dev)) return CopyThroughReader(in, out, progress);
  // A size of 0 is either an empty file or a /proc-style file whose size is not
  // known in advance; only reading tells which.
  if (info.st_size <= 0) return CopyByReadWrite(in, out, progress, 0);

  int error = 0;
  do {
    error = ::ioctl(out, FICLONE, in) == 0 ? 0 : errno;
  } while (error == EINTR);
  if (error == 0) return 0;
  // A clone that failed for another reason than lacking support may have left
  // some blocks behind; start over from an empty file.
  if (!IsUnsupported(error) && ::ftruncate(out, 0) != 0) return errno;

  const auto size = static_cast<std::uint64_t>(info.st_size);
  const std::size_t maxChunk = progress == nullptr ? kMaxCopyChunk : kWatchedCopyChunk;
  std::uint64_t done = 0;
  while (done < size) {
    const std::size_t chunk =
        size - done < maxChunk ? static_cast<std::size_t>(size - done) : maxChunk;
    const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
    if (copied > 0) {
      done += static_cast<std::uint64_t>(copied);
      if (!GoOn(progress, done)) return ECANCELED;
      continue;
    }
    if (copied == 0) break;  // the source shrank, or a file system that lies: read on
    if (errno == EINTR) continue;
    if (!IsUnsupported(errno)) return errno;
    break;  // the file offsets stand after the last copied byte, so reading goes on there
  }
  if (done == size) return 0;
  return CopyByReadWrite(in, out, progress, done);
}

// Data, times: everything that has to be in place before the copy gets its name.
int FillTemp(int in, int out, const struct stat& info, Progress progress) {
  if (const int error = CopyData(in, out, info, progress); error != 0) return error;
  // Last, since every write moves the modification time.
  const std::array<timespec, 2> times{info.st_atim, info.st_mtim};
  if (::futimens(out, times.data()) != 0) return errno;
  return 0;
}

// Moves the temporary to `name` unless that exists. `linked` tells that the
// temporary still has its own name, which the caller then removes.
int PublishNoReplace(int dirFd, const char* temp, const char* name, bool& linked) {
  linked = false;
  if (::renameat2(dirFd, temp, dirFd, name, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // No RENAME_NOREPLACE here (NFS, old kernels): a hard link fails on an existing
  // name just the same.
  if (::linkat(dirFd, temp, dirFd, name, 0) != 0) return errno;
  linked = true;
  return 0;
}

int CopyViaTmpfile(int in, const struct stat& info, int dirFd, const char* name, Fd& out,
                   Progress progress) {
  if (const int error = FillTemp(in, out.get(), info, progress); error != 0) return error;
  struct stat made {};
  if (::fstat(out.get(), &made) != 0) return errno;

  // The kernel only links an unnamed file by its /proc entry (or with
  // CAP_DAC_READ_SEARCH); a linkat that names an existing file fails with EEXIST.
  constexpr std::string_view kFdDir = "/proc/self/fd/";
  std::array<char, kFdDir.size() + 16> procPath{};
  kFdDir.copy(procPath.data(), kFdDir.size());
  std::to_chars(procPath.data() + kFdDir.size(), procPath.data() + procPath.size() - 1, out.get());
  if (::linkat(AT_FDCWD, procPath.data(), dirFd, name, AT_SYMLINK_FOLLOW) != 0) return errno;

  if (const int error = out.Close(); error != 0) {
    // The write-back failed after all: take the name back, if it is still ours.
    struct stat now {};
    if (::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev &&
        now.st_ino == made.st_ino) {
      ::unlinkat(dirFd, name, 0);
    }
    return error;
  }
  return 0;
}

int CopyViaNamedTemp(int in, const struct stat& info, int dirFd, const char* name,
                     bool failIfExists, Progress progress) {
  Fd out;
  TempName temp;
  if (const int error = CreateNamedTemp(dirFd, info.st_mode & 0777, out, temp); error != 0) {
    return error;
  }
  if (const int error = FillTemp(in, out.get(), info, progress); error != 0) return error;
  if (const int error = out.Close(); error != 0) return error;

  if (failIfExists) {
    bool linked = false;
    if (const int error = PublishNoReplace(dirFd, temp.c_str(), name, linked); error != 0) {
      return error;
    }
    // After a rename the temporary name is gone, and may even be someone else's now.
    if (linked) {
      temp.Remove();
    } else {
      temp.Release();
    }
    return 0;
  }
  if (::renameat(dirFd, temp.c_str(), dirFd, name) != 0) return errno;
  temp.Release();
  return 0;
}

int CopyFileImpl(const char* existing, const char* newFile, bool failIfExists, Progress progress) {
  if (existing == nullptr || newFile == nullptr) return EINVAL;

  Fd source;
  struct stat info {};
  if (const int error = OpenSource(existing, source, info); error != 0) return error;

  // All work on the destination goes through its folder's descriptor, so the
  // temporary and the final name are in the same folder even if the path changes.
  const std::string_view path(newFile);
  if (path.empty()) return ENOENT;
  const auto slash = path.rfind('/');
  const char* name = slash == std::string_view::npos ? newFile : newFile + slash + 1;
  if (*name == '\0') return EISDIR;  // "folder/" names no file
  std::string folder;
  if (slash == std::string_view::npos) {
    folder = ".";
  } else {
    folder = std::string(path.substr(0, slash == 0 ? 1 : slash));
  }
  const int dirRaw = OpenRetrying(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dirRaw < 0) return errno;
  const Fd dir(dirRaw);

  // Checked up front only to spare the copying; the publishing step below is
  // what decides, atomically.
  struct stat target {};
  if (::fstatat(dir.get(), name, &target, AT_SYMLINK_NOFOLLOW) == 0) {
    if (failIfExists) return EEXIST;
    if (S_ISDIR(target.st_mode)) return EISDIR;
    // A file onto itself (same name or a hard link): Windows answers with a
    // sharing violation; replacing it with its own copy would gain nothing.
    if (target.st_dev == info.st_dev && target.st_ino == info.st_ino) return EBUSY;
  }

  if (failIfExists && ProcFdUsable()) {
    const int tmp =
        OpenRetrying(dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, info.st_mode & 0777);
    if (tmp >= 0) {
      Fd out(tmp);
      return CopyViaTmpfile(source.get(), info, dir.get(), name, out, progress);
    }
    // EISDIR comes from kernels that predate O_TMPFILE and read it as O_DIRECTORY.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  return CopyViaNamedTemp(source.get(), info, dir.get(), name, failIfExists, progress);
}

}  // namespace

BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists) {
  t_lastError = CopyFileImpl(existing, newFile, failIfExists != FALSE, nullptr);
  return t_lastError == 0 ? TRUE : FALSE;
}

BOOL CopyFileWithProgressA(const char* existing, const char* newFile, BOOL failIfExists,
                           const CopyProgressRoutine& progress) {
  t_lastError = CopyFileImpl(existing, newFile, failIfExists != FALSE, &progress);
  return t_lastError == 0 ? TRUE : FALSE;
}

int GetLastCopyError() { return t_lastError; }

}  // namespace os
