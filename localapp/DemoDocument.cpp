/*
 * Writes a short UTF-8 note into a folder and returns either its absolute path or an error text.
 * WriteDemoDocument chooses the folder, has PrepareFolder create and check it, then opens, writes
 * and closes the file, stopping at the first step that fails.
 */
#include "DemoDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

namespace ostrel::localapp {
namespace {

constexpr std::string_view kDocumentText =
    "Demo Notiz \xC3\xA4\n"
    "\n"
    "This note was written by ostrel-localapp when it started. The launcher opens it\n"
    "through a local-file link whose path contains a space and the letter \xC3\xA4.\n";

// Reads errno at the time of the call, so it has to come straight after the failing system call.
std::string SystemError(std::string_view what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// An unset, empty or relative XDG_RUNTIME_DIR falls through to /tmp, where the effective user id
// keeps users apart: id 1000 gives /tmp/ostrel-localapp-1000.
std::string DefaultDocsDir() {
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir != nullptr && runtimeDir[0] == '/') {
    return std::string(runtimeDir) + "/ostrel-localapp";
  }
  return "/tmp/ostrel-localapp-" + std::to_string(geteuid());
}

// Returns an error text, empty if the folder can be used.
std::string PrepareFolder(const std::string& dir, bool mustBePrivate) {
  // Creates the last path component only, so a missing parent is an error. An existing entry
  // passes here and is judged below.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return SystemError("cannot create", dir);
  }
  struct stat info {};
  // lstat reports a symlink as itself, so a link to a directory fails the next test.
  if (lstat(dir.c_str(), &info) != 0) {
    return SystemError("cannot inspect", dir);
  }
  if (!S_ISDIR(info.st_mode)) {
    return dir + " is not a directory";
  }
  // 0700 & 077 is 0 and passes; 0750 leaves 050 and is refused.
  if (mustBePrivate && (info.st_uid != geteuid() || (info.st_mode & 077) != 0)) {
    return dir + " must be owned by this user and closed to others (mode 0700)";
  }
  return {};
}

}  // namespace

DemoDocument WriteDemoDocument(const std::optional<std::string>& docsDir) {
  const std::string dir = docsDir.value_or(DefaultDocsDir());
  if (std::string error = PrepareFolder(dir, !docsDir.has_value()); !error.empty()) {
    return {{}, std::move(error)};
  }
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(dir, ignored).lexically_normal();
  const std::string path = (absolute / kDemoDocumentName).string();

  // O_NOFOLLOW: a planted symlink must not redirect the write elsewhere.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return {{}, SystemError("cannot write", path)};
  }
  const auto written = write(fd, kDocumentText.data(), kDocumentText.size());
  const bool complete = written == static_cast<ssize_t>(kDocumentText.size());
  if (written >= 0 && !complete) {
    errno = EIO;  // a short write leaves errno untouched
  }
  // close stands first so that the descriptor is released after a failed write too.
  if (close(fd) != 0 || !complete) {
    return {{}, SystemError("cannot write", path)};
  }
  return {path, {}};
}

}  // namespace ostrel::localapp
