// The stand-in's beacons: CLOCK_MONOTONIC times at which pages and connections
// reached it, comparable with times this process takes itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/MonotonicClock.h"

namespace ostrel::bench {

inline constexpr std::string_view kFirstPaint = "first-paint";
inline constexpr std::string_view kFirstRequest = "first-request";

using test_support::MonotonicNowNs;

// The times listed under `name` in the stand-in's {"name":[ns,...],...}; empty
// when the name is absent.
std::vector<std::int64_t> BeaconTimes(std::string_view json, std::string_view name);

// Asks the stand-in on `port`; std::nullopt when it does not answer.
std::optional<std::vector<std::int64_t>> FetchBeaconTimes(int port, std::string_view name);

// Polls until the stand-in lists more than `known` times under `name`, and
// returns the first new one; std::nullopt at the deadline. The poll interval
// is long on purpose: the time comes from the server, so polling faster buys no
// precision and only takes CPU from the candidates on a small machine.
std::optional<std::int64_t> WaitForNewBeacon(int port, std::string_view name, std::size_t known,
                                             std::chrono::milliseconds timeout);

}  // namespace ostrel::bench
