// A record of what the window manager does with the top-level windows, taken
// from the X server's own notifications rather than by polling, so that a size
// a window had for a few milliseconds is not missed.
//
// A thread listens on a connection of its own to the root window's children:
// the creation, placing, sizing and mapping of every top-level window (the
// window manager's frames, and the clients before the window manager takes
// them), and, from the moment each is seen created, the sizing and mapping of
// the client window itself wherever the window manager puts it.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/x11/Image.h"
#include "support/x11/X11Window.h"

namespace ostrel::e2e {

class FrameWatcher {
 public:
  // Starts listening; what happens before this is not seen.
  explicit FrameWatcher(const std::string& displayName);
  ~FrameWatcher();
  FrameWatcher(const FrameWatcher&) = delete;
  FrameWatcher& operator=(const FrameWatcher&) = delete;

  // The child of the root that holds `client` now (its frame, or the client
  // itself without a reparenting window manager).
  std::optional<WindowId> FrameOf(WindowId client);
  // Where the frame of `client` was when it first showed: mapped and larger
  // than a point (KWin maps a frame of 1 x 1 before it places it).
  // std::nullopt when that was not seen.
  std::optional<Rect> FirstShownFrame(WindowId client);
  // The places and sizes the frame of `client` took since `Mark()`, in order.
  std::vector<Rect> FramesSinceMark(WindowId client);
  // Every map and size of `client` and its frame seen (since `Mark()`), for
  // messages.
  std::string History(WindowId client, bool sinceMark = false);
  // Forgets the sizes seen so far (see FramesSinceMark).
  void Mark();

 private:
  struct Change {
    WindowId window;
    bool mapped;  // a map, else a new place or size
    Rect rect;
  };
  void Listen();
  void HandleEvent(const void* event);

  _XDisplay* listener_ = nullptr;  // the thread's
  _XDisplay* query_ = nullptr;     // the caller's
  WindowId root_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Change> changes_;
  size_t markIndex_ = 0;
};

}  // namespace ostrel::e2e
