#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel::localapp {

// CLOCK_MONOTONIC is shared by all processes of the machine, so the launcher can set these
// times against its own start.
std::int64_t monotonicNowNs();

inline constexpr const char* kFirstPaintBeaconName = "first-paint";
inline constexpr const char* kFirstRequestBeaconName = "first-request";
// Every request for the import page: the launcher's tests see by it that a drop opened the page.
inline constexpr const char* kImportPageBeaconName = "import-page";

// Arrival times of beacons by name. Safe to use from the server's worker threads.
class BeaconLog {
 public:
  void record(const std::string& name);
  void recordOnce(const std::string& name);
  // {"name":[ns,...],...}
  [[nodiscard]] std::string toJson() const;

 private:
  // A page reloaded in a loop must not grow the log without bound.
  static constexpr std::size_t kMaxTimesPerName = 1000;

  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::int64_t>> times_;
};

}  // namespace ostrel::localapp
