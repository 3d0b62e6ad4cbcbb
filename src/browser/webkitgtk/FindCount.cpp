#include "browser/webkitgtk/FindCount.h"

namespace browser::webkitgtk {

void FindCount::Restart() { *this = FindCount(); }

void FindCount::SetTotal(unsigned total, unsigned limit) {
  known_ = true;
  overLimit_ = total > limit;
  limit_ = limit;
  total_ = overLimit_ ? limit : total;
  if (total_ == 0) current_ = 0;
  if (current_ > total_) current_ = total_;
}

void FindCount::Selected(int step) {
  if (step == 0 || current_ == 0) {
    current_ = 1;
    return;
  }
  // Unknown totals count up without wrapping.
  if (step > 0)
    current_ = total_ != 0 && current_ >= total_ && !overLimit_ ? 1 : current_ + 1;
  else
    current_ = current_ > 1 ? current_ - 1 : (overLimit_ ? 1 : total_);
}

void FindCount::NotFound() {
  known_ = true;
  total_ = 0;
  current_ = 0;
  overLimit_ = false;
}

std::string FindCount::Text() const {
  if (!known_) return {};
  if (total_ == 0) return "No matches";
  const std::string of =
      overLimit_ ? "more than " + std::to_string(limit_) : std::to_string(total_);
  if (current_ == 0) return of + (total_ == 1 && !overLimit_ ? " match" : " matches");
  return std::to_string(current_) + " of " + of;
}

}  // namespace browser::webkitgtk
