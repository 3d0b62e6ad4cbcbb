#include "DropFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ostrel::localapp {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle OpenFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
  }
  return DirHandle(dir);
}

// Calls `visit` for each regular file in the folder; the stat comes from the folder's own
// descriptor without following links.
void ForEachRegularFile(DIR* dir,
                        const std::function<void(const char* name, const struct stat&)>& visit) {
  const int folderFd = dirfd(dir);
  // readdir is safe here: each call walks its own DIR, and readdir_r is deprecated.
  // cppcheck-suppress readdirCalled
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    struct stat info {};
    if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      visit(entry->d_name, info);
    }
  }
}

}  // namespace

DropFolderListing ListDropFolder(const std::string& folder) {
  DropFolderListing listing;
  const DirHandle dir = OpenFolder(folder);
  if (!dir) {
    listing.error = std::strerror(errno);
    return listing;
  }
  listing.readable = true;
  ForEachRegularFile(dir.get(), [&](const char* name, const struct stat& info) {
    constexpr std::int64_t kNsPerSecond = 1'000'000'000;
    listing.files.push_back({name, static_cast<std::uintmax_t>(info.st_size),
                             info.st_mtim.tv_sec * kNsPerSecond + info.st_mtim.tv_nsec});
  });
  std::sort(listing.files.begin(), listing.files.end(), [](const auto& a, const auto& b) {
    return a.modifiedNs != b.modifiedNs ? a.modifiedNs > b.modifiedNs : a.name < b.name;
  });
  return listing;
}

ClearResult ClearDropFolder(const std::string& folder) {
  ClearResult result;
  const DirHandle dir = OpenFolder(folder);
  if (!dir) {
    return result;
  }
  result.readable = true;
  // Collected first: removing entries while readdir walks them may skip some.
  std::vector<std::string> names;
  ForEachRegularFile(
      dir.get(), [&](const char* name, const struct stat& /*info*/) { names.emplace_back(name); });
  for (const std::string& name : names) {
    // unlinkat never follows a link, so even an entry replaced since the stat stays inside.
    if (unlinkat(dirfd(dir.get()), name.c_str(), 0) == 0) {
      ++result.removed;
    } else {
      ++result.failed;
    }
  }
  return result;
}

}  // namespace ostrel::localapp
