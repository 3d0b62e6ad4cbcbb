#include "os/posix/RuntimeFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace os::posix {
namespace {

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string SystemProblem(const std::string& path) { return path + ": " + std::strerror(errno); }

// Why `info` (of `path`) is no folder of `uid` closed to others' writes; empty when it is.
std::string FolderProblem(const std::string& path, const struct stat& info, uid_t uid) {
  if (!S_ISDIR(info.st_mode)) return path + ": not a folder";
  if (info.st_uid != uid) return path + ": belongs to another user";
  if ((info.st_mode & kOthersWrite) != 0) return path + ": other users may write to it";
  return {};
}

// `path` as a folder of `uid` that no one else may write to, made with mode
// 0700 when missing. A link is followed: the user may keep .cache elsewhere.
std::string UseParentFolder(const std::string& path, uid_t uid) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return SystemProblem(path);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return SystemProblem(path);
  return FolderProblem(path, info, uid);
}

struct Override {
  bool active = false;
  std::optional<std::string> folder;
};

Override& TheOverride() {
  static Override override;
  return override;
}

}  // namespace

FolderChoice ChooseRuntimeFolder(uid_t uid, const std::string& userRuntimeFolder,
                                 const std::string& home) {
  if (!userRuntimeFolder.empty()) {
    struct stat info {};
    if (lstat(userRuntimeFolder.c_str(), &info) == 0 &&
        FolderProblem(userRuntimeFolder, info, uid).empty())
      return {WithoutTrailingSeparators(userRuntimeFolder), {}};
  }

  if (home.empty() || home[0] != '/')
    return {std::nullopt, "no home folder for user " + std::to_string(uid)};
  const std::string base = WithoutTrailingSeparators(home);
  struct stat homeInfo {};
  if (stat(base.c_str(), &homeInfo) != 0) return {std::nullopt, SystemProblem(base)};
  if (std::string problem = FolderProblem(base, homeInfo, uid); !problem.empty())
    return {std::nullopt, problem};
  const std::string cache = (base == "/" ? std::string() : base) + "/.cache";
  if (std::string problem = UseParentFolder(cache, uid); !problem.empty())
    return {std::nullopt, problem};

  // Only this user can have made an entry here, but it is checked all the same:
  // a link or a folder of another kind is never used.
  const std::string own = cache + "/ostrel";
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {std::nullopt, SystemProblem(own)};
  struct stat info {};
  if (lstat(own.c_str(), &info) != 0) return {std::nullopt, SystemProblem(own)};
  if (!S_ISDIR(info.st_mode)) return {std::nullopt, own + ": not a folder"};
  if (info.st_uid != uid) return {std::nullopt, own + ": belongs to another user"};
  // Ours, in a folder no one else can write to: closed again if it was opened up.
  if ((info.st_mode & 077) != 0 && chmod(own.c_str(), 0700) != 0)
    return {std::nullopt, SystemProblem(own)};
  return {own, {}};
}

std::string HomeFolder(uid_t uid) {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    struct stat info {};
    if (stat(home, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid) return home;
  }
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  return found != nullptr && found->pw_dir != nullptr ? found->pw_dir : std::string();
}

std::optional<std::string> RuntimeFolder() {
  if (TheOverride().active) return TheOverride().folder;
  // The same answer for the whole life of the process: the lock and the channel
  // must never be looked for in two places.
  static const FolderChoice choice = [] {
    const uid_t uid = getuid();
    FolderChoice chosen =
        ChooseRuntimeFolder(uid, "/run/user/" + std::to_string(uid), HomeFolder(uid));
    if (!chosen.folder)
      std::fprintf(stderr, "ostrel: no private folder for the single-instance lock: %s\n",
                   chosen.problem.c_str());
    return chosen;
  }();
  return choice.folder;
}

void OverrideRuntimeFolder(std::optional<std::string> folder) {
  TheOverride().active = folder.has_value();
  TheOverride().folder = std::move(folder);
}

}  // namespace os::posix
