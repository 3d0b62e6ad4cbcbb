#include "browser/webkitgtk/FindCount.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace browser::webkitgtk {
namespace {

// The bar's text after each event of a search: the engine's total may come
// before or after the first match; Next and Previous wrap at the ends as the
// search does; a count past the limit stays unknown at its end.
TEST(FindCountTest, CountsThePositionAmongTheMatches) {
  constexpr unsigned kLimit = 1000;
  struct Step {
    const char* event;  // total N, found S (step), none
    long value;
    std::string shown;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"total first",
       {{"total", 3, "3 matches"},
        {"found", 0, "1 of 3"},
        {"found", 1, "2 of 3"},
        {"found", 1, "3 of 3"},
        {"found", 1, "1 of 3"},
        {"found", -1, "3 of 3"}}},
      {"match first", {{"found", 0, ""}, {"total", 12, "1 of 12"}, {"found", -1, "12 of 12"}}},
      {"one match", {{"total", 1, "1 match"}, {"found", 0, "1 of 1"}, {"found", 1, "1 of 1"}}},
      {"none", {{"none", 0, "No matches"}, {"total", 0, "No matches"}}},
      {"past the limit",
       {{"total", UINT_MAX, "more than 1000 matches"},
        {"found", 0, "1 of more than 1000"},
        {"found", -1, "1 of more than 1000"},
        {"found", 1, "2 of more than 1000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FindCount count;
    count.Restart();
    EXPECT_EQ(count.Text(), "");
    for (const Step& step : c.steps) {
      const std::string event = step.event;
      if (event == "total")
        count.SetTotal(static_cast<unsigned>(step.value), kLimit);
      else if (event == "found")
        count.Selected(static_cast<int>(step.value));
      else
        count.NotFound();
      EXPECT_EQ(count.Text(), step.shown) << event << " " << step.value;
    }
  }
}

}  // namespace
}  // namespace browser::webkitgtk
