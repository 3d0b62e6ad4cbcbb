#include "os/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace os {
namespace {

constexpr const char* kOwnName = "/ostrel";

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// The base folder of the XDG variable `name`; a relative one is ignored, as the
// standard asks.
std::string BaseFolder(const char* name, const char* fallbackUnderHome) {
  if (const char* value = std::getenv(name); value != nullptr && value[0] == '/') return value;
  const std::string home = HomeFolder();
  return home.empty() ? "" : home + fallbackUnderHome;
}

// Makes `path` and its missing parents, each 0700; true when it is a folder.
bool MakeFolders(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  return mkdir(path.c_str(), 0700) == 0 ||
         (errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

std::string OwnFolderUnder(const std::string& base) {
  if (base.empty()) return "";
  std::string folder = base;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folder += kOwnName;
  return MakeFolders(folder) ? folder : "";
}

}  // namespace

std::string UserDataFolder() {
  return OwnFolderUnder(BaseFolder("XDG_DATA_HOME", "/.local/share"));
}

std::string UserCacheFolder() { return OwnFolderUnder(BaseFolder("XDG_CACHE_HOME", "/.cache")); }

}  // namespace os
