/*
 * Keeps a descriptor of the chosen folder and a randomly named staging folder inside it, from
 * Prepare until Commit or Discard. The engine writes to EnginePath, under the final name but
 * inside the staging folder; once it has finished, Commit renames the file into place. Both
 * endings pass through RemoveStaging, which empties and removes the staging folder and closes the
 * descriptor. A descriptor of -1 marks an object that has ended or was moved from, so ending it
 * again does nothing.
 */
#include "browser/webkitgtk/DownloadStaging.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "text/Translate.h"

namespace browser::webkitgtk {
namespace {

constexpr int kStagingAttempts = 16;

std::string Reason(int error) { return std::strerror(error); }

std::string StagingName() {
  static std::random_device entropy;
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".ostrel-download-";
  // sizeof counts the terminating zero, hence the - 1: 36 characters to choose from.
  for (int i = 0; i < 10; ++i) name += kLetters[entropy() % (sizeof kLetters - 1)];
  return name;
}

// Removes what is in the folder `name` of `parent` (files only: the engine
// makes no folders) and the folder itself; links are removed, never followed.
void RemoveFolder(int parent, const std::string& name) {
  // With O_NOFOLLOW a link standing at this name fails to open, so no files behind it are removed.
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // From here the stream owns fd, and closedir closes it; only a failed fdopendir leaves it to
    // us.
    if (DIR* dir = ::fdopendir(fd)) {
      while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
      }
      ::closedir(dir);
    } else {
      ::close(fd);
    }
  }
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::optional<DownloadStaging> DownloadStaging::Prepare(const std::string& chosen,
                                                        std::string* error) {
  const auto slash = chosen.find_last_of('/');
  if (slash == std::string::npos || slash + 1 >= chosen.size()) {
    *error = _("not a file name");
    return std::nullopt;
  }
  // "/home/a/f.pdf" splits into "/home/a" and "f.pdf"; for "/f.pdf" the part before the slash is
  // empty, so the root is named outright.
  const std::string folderPath = slash == 0 ? "/" : chosen.substr(0, slash);
  const std::string name = chosen.substr(slash + 1);
  if (name == "." || name == "..") {
    *error = _("not a file name");
    return std::nullopt;
  }
  const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    *error = Reason(errno);
    return std::nullopt;
  }
  struct stat there {};
  // A link to a folder is not itself a folder and passes; Commit's rename then replaces the link.
  if (::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode)) {
    ::close(folder);
    *error = _("a folder of that name is there");
    return std::nullopt;
  }
  // mkdirat fails on a name that exists, so a folder already there is never taken over. Only that
  // error is worth another name; any other ends the loop at once. On success the returned object
  // owns `folder`.
  for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
    std::string staging = StagingName();
    if (::mkdirat(folder, staging.c_str(), 0700) == 0)
      return DownloadStaging(folder, folderPath, name, std::move(staging));
    if (errno != EEXIST) break;
  }
  *error = Reason(errno);
  ::close(folder);
  return std::nullopt;
}

DownloadStaging::DownloadStaging(int folder, std::string folderPath, std::string name,
                                 std::string staging)
    : folder_(folder),
      folderPath_(std::move(folderPath)),
      name_(std::move(name)),
      staging_(std::move(staging)) {}

// The source is left with -1, so its destructor neither removes the staging folder nor closes the
// descriptor now held here.
DownloadStaging::DownloadStaging(DownloadStaging&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)),
      folderPath_(std::move(other.folderPath_)),
      name_(std::move(other.name_)),
      staging_(std::move(other.staging_)) {}

DownloadStaging& DownloadStaging::operator=(DownloadStaging&& other) noexcept {
  if (this != &other) {
    // What this object held so far would otherwise leave its folder and descriptor behind.
    Discard();
    folder_ = std::exchange(other.folder_, -1);
    folderPath_ = std::move(other.folderPath_);
    name_ = std::move(other.name_);
    staging_ = std::move(other.staging_);
  }
  return *this;
}

DownloadStaging::~DownloadStaging() { Discard(); }

std::string DownloadStaging::EnginePath() const {
  // The root is dropped here so that the path does not begin with two slashes.
  return (folderPath_ == "/" ? "" : folderPath_) + "/" + staging_ + "/" + name_;
}

bool DownloadStaging::Commit(std::string* error) {
  if (folder_ < 0) {
    *error = _("already ended");
    return false;
  }
  const std::string written = staging_ + "/" + name_;
  struct stat info {};
  // Only a regular file counts; a link at the written name is refused, not followed.
  if (::fstatat(folder_, written.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(info.st_mode)) {
    *error = _("nothing complete was written");
    Discard();
    return false;
  }
  // rename() replaces the name itself: a link there is replaced, its target untouched.
  if (::renameat(folder_, written.c_str(), folder_, name_.c_str()) != 0) {
    *error = Reason(errno);
    // Called after the error text is made, since its system calls may change errno.
    Discard();
    return false;
  }
  RemoveStaging();
  return true;
}

void DownloadStaging::Discard() { RemoveStaging(); }

void DownloadStaging::RemoveStaging() {
  if (folder_ < 0) return;
  RemoveFolder(folder_, staging_);
  ::close(folder_);
  folder_ = -1;
}

}  // namespace browser::webkitgtk
