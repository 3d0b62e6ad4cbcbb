// The answers the user gave to pages asking for a permission, one per origin
// and kind, and the small text file that keeps them between runs: one line
// "<origin> <kind> allow|block" each. Deleting a line (or the file) makes the
// launcher ask again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace browser::webkitgtk {

enum class PermissionKind {
  kNotifications,
  kGeolocation,
  kCamera,
  kMicrophone,
  kCameraAndMicrophone,
  kClipboardRead,
};

// The word for the kind in the file ("notifications", "geolocation", ...).
std::string_view PermissionKindName(PermissionKind kind);
std::optional<PermissionKind> PermissionKindFromName(std::string_view name);

// Bounds that keep a damaged or planted file from costing the start: a larger
// file is read only up to the bound (its last, cut line dropped), and no more
// answers than this are kept.
inline constexpr std::size_t kMaxPermissionsFileSize = 64 * 1024;
inline constexpr std::size_t kMaxPermissionAnswers = 1000;
inline constexpr std::size_t kMaxPermissionOriginSize = 300;

struct PermissionAnswer {
  std::string origin;
  PermissionKind kind;
  bool allow;
  bool operator==(const PermissionAnswer&) const = default;
};

// An origin as the file keeps it: "scheme://host" with an optional port, no
// spaces or control characters, within kMaxPermissionOriginSize.
bool IsKeepableOrigin(std::string_view origin);

class PermissionList {
 public:
  // The user's answer for `origin` and `kind`, if one was given.
  std::optional<bool> Find(std::string_view origin, PermissionKind kind) const;
  // Keeps the answer, replacing an earlier one; false (nothing kept) for an
  // origin that cannot be kept or a full list.
  bool Set(const std::string& origin, PermissionKind kind, bool allow);
  const std::vector<PermissionAnswer>& Answers() const { return answers_; }

 private:
  std::vector<PermissionAnswer> answers_;
};

// The file's answers; lines that are no answer (unknown kind, bad origin, a
// word too many) are passed over, and of two answers for the same origin and
// kind the later one holds.
PermissionList ParsePermissions(std::string_view text);
std::string FormatPermissions(const PermissionList& list);

// The "permissions" file in `folder` (the user's data folder); an empty folder
// stands for one that could not be made: nothing is kept then.
class PermissionStore {
 public:
  explicit PermissionStore(std::string folder) : folder_(std::move(folder)) {}
  // Nothing when the file is missing, not a regular file or unreadable.
  PermissionList Load() const;
  // Replaces the file whole, so that a crash midway leaves the old answers.
  bool Save(const PermissionList& list) const;

 private:
  std::string folder_;
};

}  // namespace browser::webkitgtk
