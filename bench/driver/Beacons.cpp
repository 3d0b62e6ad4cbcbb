#include "Beacons.h"

#include <charconv>

#include "support/Http.h"
#include "support/Wait.h"

namespace ostrel::bench {

std::vector<std::int64_t> BeaconTimes(std::string_view json, std::string_view name) {
  // Appended piece by piece: GCC 12 warns falsely about "literal" + string.
  std::string key = "\"";
  key.append(name).append("\":[");
  const auto start = json.find(key);
  if (start == std::string_view::npos) return {};
  std::vector<std::int64_t> times;
  // Just past the opening bracket: at the first number, or at the closing bracket of an empty
  // list.
  const char* at = json.data() + start + key.size();
  const char* end = json.data() + json.size();
  while (at < end && *at != ']') {
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(at, end, value);
    if (error != std::errc()) return {};  // not the format the stand-in writes
    times.push_back(value);
    at = stop;
    if (at < end && *at == ',') ++at;
  }
  return times;
}

std::optional<std::vector<std::int64_t>> FetchBeaconTimes(int port, std::string_view name) {
  const e2e::HttpResponse response = e2e::HttpGet(port, "/api/beacons");
  if (response.status != 200) return std::nullopt;
  return BeaconTimes(response.body, name);
}

std::optional<std::int64_t> WaitForNewBeacon(int port, std::string_view name, std::size_t known,
                                             std::chrono::milliseconds timeout) {
  return e2e::WaitForValue(
      [&]() -> std::optional<std::int64_t> {
        const auto times = FetchBeaconTimes(port, name);
        // A failed fetch counts as nothing new yet. With known = 2, a third entry ends the wait
        // and is returned.
        if (!times || times->size() <= known) return std::nullopt;
        return (*times)[known];
      },
      timeout, std::chrono::milliseconds(50));
}

}  // namespace ostrel::bench
