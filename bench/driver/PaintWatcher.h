// When the X server drew on the screen, from its own damage notifications on
// the root window, placed in the server's order of requests by marks of our
// own. Reading the screen takes tens of milliseconds a time on a loaded
// machine; a frame drawn between two reads is timed when the server drew it,
// not when the next read saw it, and so a window's first frame is timed as
// finely as its map. It also wakes whoever waits for a window to be mapped or
// drawn, so that the wait need not ask the server all the time, which takes a
// share of the machine (and of the X server) from the program that starts.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/x11/Image.h"

struct _XDisplay;

namespace ostrel::bench {

class PaintWatcher {
 public:
  // A point in the server's order: what was drawn before it is on the screen
  // for every read of the screen made after it.
  struct Mark {
    std::size_t index = 0;       // in the record of events
    std::uint32_t serverMs = 0;  // the server's clock
  };

  // Throws std::runtime_error when the display refuses or has no damage
  // extension.
  explicit PaintWatcher(const std::string& displayName);
  ~PaintWatcher();
  PaintWatcher(const PaintWatcher&) = delete;
  PaintWatcher& operator=(const PaintWatcher&) = delete;

  // Places a mark after everything the server has processed so far and waits
  // until the listener has seen it. std::nullopt when it did not come within a
  // second.
  std::optional<Mark> Place();

  // The server times of the drawings that touched `area` between two marks,
  // in order.
  std::vector<std::uint32_t> DrawnBetween(const Mark& from, const Mark& to, const e2e::Rect& area);

  // Maps of windows (any window: top-level, frame or client) and drawings
  // anywhere on the screen seen so far.
  std::size_t ChangesSeen();
  // Returns once more than `seen` changes have been seen, or after `timeout`.
  void WaitForChangeAfter(std::size_t seen, std::chrono::milliseconds timeout);

 private:
  struct Event {
    bool mark;
    std::uint32_t serverMs;
    e2e::Rect area;
  };
  void Listen();

  _XDisplay* listener_ = nullptr;  // the thread's
  _XDisplay* marker_ = nullptr;    // the caller's
  unsigned long root_ = 0;
  unsigned long markAtom_ = 0;
  int damageEvent_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable marked_;
  std::vector<Event> events_;
  std::size_t marksSeen_ = 0;
  std::size_t changesSeen_ = 0;
};

// When the drawing that a successful read of the screen found was done, in the
// server's milliseconds: the last drawing between the mark of the read that
// failed before it and this read's mark (what the read found was complete by
// then); else the first drawing while the read was on its way; else, none
// being reported, the read's own mark.
std::uint32_t DrawnAt(const std::vector<std::uint32_t>& sinceFailedRead,
                      const std::vector<std::uint32_t>& duringRead, std::uint32_t readMarkMs);

}  // namespace ostrel::bench
