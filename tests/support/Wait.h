// Bounded polling: every wait in the end-to-end tests has a deadline, so a fault
// shows up as a failed expectation instead of a hung test run.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <type_traits>

namespace ostrel::e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// Calls `predicate` until it returns true or `timeout` has passed. The predicate
// runs at least once, and once more at the deadline, so a short timeout never
// misses a condition that became true during the last sleep.
template <typename Predicate>
bool WaitUntil(Predicate&& predicate, Millis timeout, Millis interval = 20ms) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (predicate()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(interval, deadline - now));
  }
}

// Like WaitUntil, for a producer that returns std::optional<T>: the first value
// it produces, or std::nullopt when none came in time.
template <typename Producer>
auto WaitForValue(Producer&& produce, Millis timeout, Millis interval = 20ms)
    -> std::invoke_result_t<Producer&> {
  std::invoke_result_t<Producer&> result;
  WaitUntil(
      [&] {
        result = produce();
        return result.has_value();
      },
      timeout, interval);
  return result;
}

}  // namespace ostrel::e2e
