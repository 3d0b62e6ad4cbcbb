/*
 * Keeps arrival times per name in one map behind one mutex and writes them out as JSON. Names
 * stamped through RecordOpen also stand in a list ordered by their last stamp, which decides whose
 * times go when a new name needs room.
 */
#include "BeaconLog.h"

#include "Json.h"

namespace ostrel::localapp {

void BeaconLog::Stamp(std::vector<std::int64_t>& times, std::int64_t now) {
  if (times.size() < kMaxTimesPerName) {
    times.push_back(now);
  }
}

void BeaconLog::Record(const std::string& name) {
  const std::int64_t now = MonotonicNowNs();
  const std::lock_guard lock(mutex_);
  Stamp(times_[name], now);
}

void BeaconLog::RecordOpen(const std::string& name) {
  // Read before waiting for the lock, so that the wait adds nothing to the time.
  const std::int64_t now = MonotonicNowNs();
  const std::lock_guard lock(mutex_);
  if (const auto known = openNames_.find(name); known != openNames_.end()) {
    // splice moves the node itself, so the iterator kept in openNames_ stays valid.
    openByAge_.splice(openByAge_.end(), openByAge_, known->second);
  } else {
    if (openNames_.size() == kMaxOpenNames) {
      // Both erasures read the name from the list's front, so pop_front has to come last.
      times_.erase(openByAge_.front());
      openNames_.erase(openByAge_.front());
      openByAge_.pop_front();
    }
    openNames_.emplace(name, openByAge_.insert(openByAge_.end(), name));
  }
  Stamp(times_[name], now);
}

void BeaconLog::RecordOnce(const std::string& name) {
  const std::int64_t now = MonotonicNowNs();
  const std::lock_guard lock(mutex_);
  auto& times = times_[name];
  if (times.empty()) {
    times.push_back(now);
  }
}

std::string BeaconLog::ToJson() const {
  const std::lock_guard lock(mutex_);
  std::string json = "{";
  for (const auto& [name, times] : times_) {
    if (json.size() > 1) {
      json += ',';
    }
    json += JsonString(name) + ":[";
    for (std::size_t i = 0; i < times.size(); ++i) {
      json += (i == 0 ? "" : ",") + std::to_string(times[i]);
    }
    json += ']';
  }
  json += '}';
  return json;
}

}  // namespace ostrel::localapp
