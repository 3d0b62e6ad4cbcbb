// The page zoom: the levels Ctrl + plus/minus step through, and the file that
// keeps the level from one start to the next.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace browser::webkitgtk {

inline constexpr int kZoomDefaultPercent = 100;
inline constexpr int kZoomMinPercent = 30;
inline constexpr int kZoomMaxPercent = 300;

// The next level up or down from `percent`, within the limits; a level between
// two steps goes to the nearer step in that direction.
int ZoomInPercent(int percent);
int ZoomOutPercent(int percent);

// The level written in a zoom file: a whole number of percent, clamped to the
// limits; nothing for text that is no such number.
std::optional<int> ParseZoomPercent(std::string_view text);

// The zoom file in `folder` (the user's data folder). An empty folder stands
// for one that could not be made: nothing is kept then.
class ZoomStore {
 public:
  explicit ZoomStore(std::string folder) : folder_(std::move(folder)) {}

  // The kept level; 100 % when there is none or the file is unreadable.
  int Load() const;
  // Keeps `percent`, replacing the file whole so that a crash midway leaves
  // the old level; false when it could not be written.
  bool Save(int percent) const;

 private:
  std::string folder_;
};

}  // namespace browser::webkitgtk
