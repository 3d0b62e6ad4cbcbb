/*
 * Keeps a position beside a total that arrives separately, and words the two for display. A
 * position of 0 means that no match is selected; a new total pulls the position back into its
 * range, and steps move it from there.
 */
#include "browser/webkitgtk/FindCount.h"

#include "text/Translate.h"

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

// Of 12 matches, next from 12 gives 1 and previous from 1 gives 12. Over the limit the last
// match's number is unknown, so previous from 1 stays at 1 and next goes on counting.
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
  if (total_ == 0) return _("No matches");
  const std::string total = std::to_string(overLimit_ ? limit_ : total_);
  if (current_ == 0) {
    if (overLimit_) return text::Format(_("more than {total} matches"), {{"total", total}});
    return text::Format(P_("{total} match", "{total} matches", total_), {{"total", total}});
  }
  const std::string current = std::to_string(current_);
  // TRANSLATORS: the find bar's position, e.g. "3 of 12".
  if (overLimit_)
    return text::Format(_("{current} of more than {total}"),
                        {{"current", current}, {"total", total}});
  return text::Format(_("{current} of {total}"), {{"current", current}, {"total", total}});
}

}  // namespace browser::webkitgtk
