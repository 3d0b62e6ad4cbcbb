#include "os/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/posix/RuntimeFolder.h"

namespace os {
namespace {

constexpr const char* kOwnFolderName = "ostrel";

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The base folder the variable `name` names, or `fallbackUnderHome` in the home.
// A relative value is not a base folder at all and counts as unset.
std::string BaseFolder(const char* name, const char* fallbackUnderHome) {
  if (const char* value = std::getenv(name); value != nullptr && value[0] == '/')
    return WithoutTrailingSeparators(value);
  const std::string home = posix::HomeFolder(getuid());
  if (home.empty() || home[0] != '/') return {};
  const std::string base = WithoutTrailingSeparators(home);
  return (base == "/" ? std::string() : base) + "/" + fallbackUnderHome;
}

// Makes each missing folder on `path` with mode 0700; existing ones are left as
// they are (the user's own choice of place and mode).
bool MakeFolders(const std::string& path) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) return true;
  }
}

// The launcher's folder in `base`, made or checked as UserDataFolder says;
// empty after reporting the problem.
std::string OwnFolderIn(const std::string& base, const char* what) {
  const auto fail = [what](const std::string& problem) {
    std::fprintf(stderr, "ostrel: no folder for the %s: %s\n", what, problem.c_str());
    return std::string();
  };
  if (base.empty()) return fail("no home folder");
  const std::string own = (base == "/" ? std::string() : base) + "/" + kOwnFolderName;
  if (!MakeFolders(own)) return fail(own + ": " + std::strerror(errno));
  // A link is followed: the user may keep the folder elsewhere.
  struct stat info {};
  if (stat(own.c_str(), &info) != 0) return fail(own + ": " + std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return fail(own + ": not a folder");
  if (info.st_uid != getuid()) return fail(own + ": belongs to another user");
  if ((info.st_mode & 077) != 0 && chmod(own.c_str(), 0700) != 0)
    return fail(own + ": " + std::strerror(errno));
  return own;
}

}  // namespace

std::string UserDataFolder() {
  return OwnFolderIn(BaseFolder("XDG_DATA_HOME", ".local/share"), "site data");
}

std::string UserCacheFolder() {
  return OwnFolderIn(BaseFolder("XDG_CACHE_HOME", ".cache"), "cache");
}

}  // namespace os
