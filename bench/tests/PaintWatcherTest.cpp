// Which of the server's drawings a read of the screen is timed by: a wrong
// choice moves a window's first frame by a whole read of the screen, tens of
// milliseconds, with nothing in the table to show it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PaintWatcher.h"

namespace ostrel::bench {
namespace {

TEST(DrawnAtTest, TheDrawingThatCompletedWhatTheReadFound) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> sinceFailedRead;
    std::vector<std::uint32_t> duringRead;
    std::uint32_t readMark;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"one drawing between the reads", {1010}, {}, 1060, 1010},
      // The read found the result of them all: the last one completed it.
      {"several drawings between the reads", {1010, 1020, 1045}, {1070}, 1060, 1045},
      {"drawn while the read was on its way", {}, {1062, 1064}, 1060, 1062},
      {"nothing reported", {}, {}, 1060, 1060},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(DrawnAt(each.sinceFailedRead, each.duringRead, each.readMark), each.expected)
        << each.what;
  }
}

}  // namespace
}  // namespace ostrel::bench
