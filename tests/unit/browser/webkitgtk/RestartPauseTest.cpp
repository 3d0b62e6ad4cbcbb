/*
 * Checks the pause before a restart, worked out from the previous pause: a failure turns 0 into
 * 500 ms and later doubles it up to 10000, and a success returns it to 0.
 */
#include "browser/webkitgtk/RestartPause.h"

#include <gtest/gtest.h>

#include <vector>

namespace browser::webkitgtk {
namespace {

TEST(RestartPauseTest, FailedRestartsWaitLongerUpToTenSecondsAndAWorkingPageResets) {
  std::vector<unsigned> pauses;
  unsigned pause = NextRestartPauseMs(0, false);
  pauses.push_back(pause);
  for (int failed = 0; failed < 8; ++failed) {
    pause = NextRestartPauseMs(pause, true);
    pauses.push_back(pause);
  }
  EXPECT_EQ(pauses, (std::vector<unsigned>{0, 500, 1000, 2000, 4000, 8000, 10000, 10000, 10000}));
  EXPECT_EQ(NextRestartPauseMs(10000, false), 0U);
  EXPECT_EQ(NextRestartPauseMs(0, true), 500U);
  // Doubling would give 14000, so the cap applies.
  EXPECT_EQ(NextRestartPauseMs(7000, true), 10000U);
}

}  // namespace
}  // namespace browser::webkitgtk
