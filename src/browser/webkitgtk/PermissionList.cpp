/*
 * Keeps the answers to permission requests in a bounded list, one for each origin and kind, and
 * stores them as text lines of origin, kind and answer. Loading reads a limited amount from a
 * regular file and parses it; saving writes a temporary file and renames it over the old one.
 * Parsed lines go through the same Set() as new answers, so the file is held to the same rules.
 */
#include "browser/webkitgtk/PermissionList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace browser::webkitgtk {
namespace {

// These names are the file's format: after a change to one, lines saved under the old name are
// skipped. A kind left out would be saved without a name, and its line dropped on loading.
constexpr std::array<std::pair<PermissionKind, std::string_view>, 6> kKindNames = {{
    {PermissionKind::kNotifications, "notifications"},
    {PermissionKind::kGeolocation, "geolocation"},
    {PermissionKind::kCamera, "camera"},
    {PermissionKind::kMicrophone, "microphone"},
    {PermissionKind::kCameraAndMicrophone, "camera+microphone"},
    {PermissionKind::kClipboardRead, "clipboard-read"},
}};

constexpr const char* kFileName = "/permissions";

// Counting '\r' as a blank lets files with CRLF line ends parse.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words of a line split at runs of blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsSpace(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsSpace(line[at])) ++at;
    // Blanks at the end of a line add no empty word, so callers may use front() on each word.
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// The file's text up to the bound, or nothing when it is not a regular file.
// Opened without following a link and without blocking, so that a FIFO or a
// device put in its place cannot hold the start up.
std::optional<std::string> ReadBoundedRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  // Checks the opened descriptor, not the path, so the file checked is the file read.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    std::string buffer(kMaxPermissionsFileSize, '\0');
    std::size_t got = 0;
    // A read may return less than asked, so it goes on until the bound, the end or an error; after
    // an error, what was read so far is kept.
    while (got < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    buffer.resize(got);
    text = std::move(buffer);
  }
  ::close(fd);
  return text;
}

}  // namespace

std::string_view PermissionKindName(PermissionKind kind) {
  for (const auto& [known, name] : kKindNames)
    if (known == kind) return name;
  return {};
}

std::optional<PermissionKind> PermissionKindFromName(std::string_view name) {
  for (const auto& [kind, known] : kKindNames)
    if (known == name) return kind;
  return std::nullopt;
}

bool IsKeepableOrigin(std::string_view origin) {
  if (origin.empty() || origin.size() > kMaxPermissionOriginSize) return false;
  const std::size_t separator = origin.find("://");
  if (separator == std::string_view::npos || separator == 0 || separator + 3 == origin.size())
    return false;
  // No path: an origin is its scheme, host and port alone.
  if (origin.find('/', separator + 3) != std::string_view::npos) return false;
  // A blank or a line end inside an origin would split its line in the file into other words.
  return std::none_of(origin.begin(), origin.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7f;
  });
}

// No value means that no answer is kept, which differs from false, a kept "block".
std::optional<bool> PermissionList::Find(std::string_view origin, PermissionKind kind) const {
  const auto found = std::find_if(answers_.begin(), answers_.end(), [&](const auto& answer) {
    return answer.kind == kind && answer.origin == origin;
  });
  if (found == answers_.end()) return std::nullopt;
  return found->allow;
}

bool PermissionList::Set(const std::string& origin, PermissionKind kind, bool allow) {
  if (!IsKeepableOrigin(origin)) return false;
  const auto found = std::find_if(answers_.begin(), answers_.end(), [&](const auto& answer) {
    return answer.kind == kind && answer.origin == origin;
  });
  if (found != answers_.end()) {
    found->allow = allow;
    return true;
  }
  // Tested after the search, so a full list still lets an answer it holds be changed.
  if (answers_.size() >= kMaxPermissionAnswers) return false;
  answers_.push_back({origin, kind, allow});
  return true;
}

PermissionList ParsePermissions(std::string_view text) {
  if (text.size() > kMaxPermissionsFileSize) {
    // Only whole lines within the bound count.
    text = text.substr(0, kMaxPermissionsFileSize);
    const std::size_t lastEnd = text.rfind('\n');
    text = lastEnd == std::string_view::npos ? std::string_view() : text.substr(0, lastEnd);
  }
  PermissionList list;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without '\n' still counts. Its `end` is npos, and npos + 1 would be 0, which
    // would read the same text for ever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::vector<std::string_view> words = Words(line);
    // The size is tested first, so words[0] exists. A line that does not fit is skipped and the
    // rest still loads.
    if (words.size() != 3 || words[0].front() == '#') continue;
    const auto kind = PermissionKindFromName(words[1]);
    if (!kind || (words[2] != "allow" && words[2] != "block")) continue;
    // For a repeated origin and kind the later line wins; an origin that Set() refuses is left
    // out.
    list.Set(std::string(words[0]), *kind, words[2] == "allow");
  }
  return list;
}

// Needs no quoting, as Set() takes no origin with a blank or a control character in it.
std::string FormatPermissions(const PermissionList& list) {
  std::string text;
  for (const PermissionAnswer& answer : list.Answers()) {
    text += answer.origin;
    text += ' ';
    text += PermissionKindName(answer.kind);
    text += answer.allow ? " allow\n" : " block\n";
  }
  return text;
}

PermissionList PermissionStore::Load() const {
  if (folder_.empty()) return {};
  const auto text = ReadBoundedRegularFile(folder_ + kFileName);
  return text ? ParsePermissions(*text) : PermissionList();
}

bool PermissionStore::Save(const PermissionList& list) const {
  if (folder_.empty()) return false;
  const std::string path = folder_ + kFileName;
  const std::string temporary = path + ".new";
  // Whatever is in the temporary's place (a link, a FIFO, a leftover) goes
  // first; the new one is made afresh, never opened through a link.
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string text = FormatPermissions(list);
  std::size_t written = 0;
  // A write may take only part of the text; the loop goes on after an interruption and stops at an
  // error, which the size check below then sees.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // The order matters: the descriptor is closed in either case, an error reported only on closing
  // counts, and the rename comes only after a complete write. On failure the earlier file stays as
  // it was.
  if (::close(fd) != 0 || written != text.size() ||
      std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace browser::webkitgtk
