#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/MonotonicClock.h"

namespace ostrel::localapp {

// CLOCK_MONOTONIC is shared by all processes of the machine, so the launcher can set these
// times against its own start.
using test_support::MonotonicNowNs;

inline constexpr const char* kFirstPaintBeaconName = "first-paint";
inline constexpr const char* kFirstRequestBeaconName = "first-request";
// Every request for the import page: the launcher's tests see by it that a drop opened the page.
inline constexpr const char* kImportPageBeaconName = "import-page";

// Arrival times of beacons by name. Safe to use from the server's worker threads.
class BeaconLog {
 public:
  static constexpr std::size_t kMaxOpenNames = 256;

  // For the fixed names above.
  void Record(const std::string& name);
  void RecordOnce(const std::string& name);
  // For names taken from requests, which any page can send: only the kMaxOpenNames names
  // stamped last are kept, the one stamped longest ago giving way to a new one.
  void RecordOpen(const std::string& name);
  // {"name":[ns,...],...}
  [[nodiscard]] std::string ToJson() const;

 private:
  // A page reloaded in a loop must not grow the log without bound.
  static constexpr std::size_t kMaxTimesPerName = 1000;

  static void Stamp(std::vector<std::int64_t>& times, std::int64_t now);

  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::int64_t>> times_;
  // The open names, the one stamped longest ago first.
  std::list<std::string> openByAge_;
  std::map<std::string, std::list<std::string>::iterator, std::less<>> openNames_;
};

}  // namespace ostrel::localapp
