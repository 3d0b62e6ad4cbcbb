#include "browser/webkitgtk/Zoom.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>

namespace browser::webkitgtk {
namespace {

// The steps a browser offers: fine near 100 %, coarser further away.
constexpr std::array<int, 13> kSteps = {30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

constexpr const char* kFileName = "/zoom";
// A level is a few digits; anything longer is not a zoom file.
constexpr std::size_t kMaxFileSize = 64;

// The file's text, or nothing when it is not a small regular file. Opened
// without following a link and without blocking, so that a FIFO or a device put
// in its place cannot hold the start up.
std::optional<std::string> ReadSmallRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::size_t>(info.st_size) <= kMaxFileSize) {
    std::array<char, kMaxFileSize + 1> buffer{};
    std::size_t got = 0;
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
      if (got == buffer.size()) break;
    }
    if (got <= kMaxFileSize) text.emplace(buffer.data(), got);
  }
  ::close(fd);
  return text;
}

}  // namespace

int ZoomInPercent(int percent) {
  const auto* next = std::upper_bound(kSteps.begin(), kSteps.end(), percent);
  return next == kSteps.end() ? kZoomMaxPercent : *next;
}

int ZoomOutPercent(int percent) {
  const auto* below = std::lower_bound(kSteps.begin(), kSteps.end(), percent);
  return below == kSteps.begin() ? kZoomMinPercent : *(below - 1);
}

std::optional<int> ParseZoomPercent(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  if (text.empty() || text.size() > 9) return std::nullopt;
  int percent = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
  if (error != std::errc() || end != text.data() + text.size() || percent <= 0) return std::nullopt;
  return std::clamp(percent, kZoomMinPercent, kZoomMaxPercent);
}

int ZoomStore::Load() const {
  if (folder_.empty()) return kZoomDefaultPercent;
  const auto text = ReadSmallRegularFile(folder_ + kFileName);
  if (!text) return kZoomDefaultPercent;
  return ParseZoomPercent(*text).value_or(kZoomDefaultPercent);
}

bool ZoomStore::Save(int percent) const {
  if (folder_.empty()) return false;
  const std::string path = folder_ + kFileName;
  const std::string temporary = path + ".new";
  // Whatever is in the temporary's place (a link, a FIFO, a leftover) goes
  // first; the new one is made afresh, never opened through a link.
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string text =
      std::to_string(std::clamp(percent, kZoomMinPercent, kZoomMaxPercent)) + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (::close(fd) != 0 || !written) {
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace browser::webkitgtk
