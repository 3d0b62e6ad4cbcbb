// Which match of how many the find bar is on ("3 of 12"). The engine tells the
// total; the position is counted here from the first match a search selects,
// stepping with Find Next and Find Previous and wrapping at either end, as the
// search itself wraps.
#pragma once

#include <string>

namespace browser::webkitgtk {

class FindCount {
 public:
  // A new text: nothing known until the engine answers.
  void Restart();
  // The engine's count of all matches; `limit` is what it was asked to count
  // up to, and a count past it stays "more than `limit`".
  void SetTotal(unsigned total, unsigned limit);
  // A match was selected: the first of a new search (step 0), the next (+1)
  // or the one before (-1).
  void Selected(int step);
  void NotFound();
  // What the bar shows: empty while unknown, "No matches", "3 of 12".
  std::string Text() const;

 private:
  unsigned total_ = 0;
  unsigned current_ = 0;
  bool known_ = false;
  bool overLimit_ = false;
  unsigned limit_ = 0;
};

}  // namespace browser::webkitgtk
