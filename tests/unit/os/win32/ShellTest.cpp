#include <gtest/gtest.h>

#include "os/Shell.h"

namespace {

TEST(ShellTest, ReportsWhetherAHandlerStarted) {
  // Nothing here starts a program: a missing file has no handler to run, and
  // an empty name is not handed to the shell at all.
  EXPECT_FALSE(os::ShellExecuteA(nullptr, "open", "C:\\ostrel-no-such-folder\\plan.doc", nullptr,
                                 nullptr, SW_SHOWMAXIMIZED));
  EXPECT_FALSE(os::ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOWMAXIMIZED));
  EXPECT_FALSE(os::ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, SW_SHOWNORMAL));
}

}  // namespace
