// The clock that the stand-in's beacons and the benchmark driver both read, so
// that their times compare directly.
#pragma once

#include <time.h>

#include <cstdint>

namespace ostrel::test_support {

inline std::int64_t MonotonicNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  constexpr std::int64_t kNsPerSecond = 1'000'000'000;
  return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

}  // namespace ostrel::test_support
