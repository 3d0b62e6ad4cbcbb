/*
 * Logs the creation, geometry and mapping of windows on a background thread and answers questions
 * about a client's frame from that log. The thread appends to changes_ from listener_, while
 * callers ask the server through query_, so once the thread runs the two sides do not share an
 * Xlib connection. changes_ and markIndex_ are shared and guarded by mutex_. Entries stay in the
 * log for the watcher's lifetime; Mark only moves the point from which later readings start.
 */
#include "support/x11/FrameWatcher.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <stdexcept>

namespace ostrel::e2e {

FrameWatcher::FrameWatcher(const std::string& displayName) {
  listener_ = XOpenDisplay(displayName.c_str());
  query_ = XOpenDisplay(displayName.c_str());
  if (listener_ == nullptr || query_ == nullptr) {
    if (listener_ != nullptr) XCloseDisplay(listener_);
    if (query_ != nullptr) XCloseDisplay(query_);
    throw std::runtime_error("cannot open X display " + displayName);
  }
  root_ = DefaultRootWindow(listener_);
  XSelectInput(listener_, root_, SubstructureNotifyMask);
  // The round trip makes sure the server has the event selection before the constructor returns,
  // so windows created afterwards are reported.
  XSync(listener_, False);
  thread_ = std::thread([this] { Listen(); });
}

FrameWatcher::~FrameWatcher() {
  stop_ = true;
  // The thread must have ended before listener_ is closed under it; it sees stop_ after a poll of
  // at most about 10 ms.
  thread_.join();
  XCloseDisplay(listener_);
  XCloseDisplay(query_);
}

void FrameWatcher::Listen() {
  pollfd connection{ConnectionNumber(listener_), POLLIN, 0};
  while (!stop_) {
    // Drain Xlib's own queue before polling: events already read from the socket would not make it
    // readable again.
    while (XPending(listener_) > 0) {
      XEvent event{};
      XNextEvent(listener_, &event);
      HandleEvent(&event);
    }
    if (::poll(&connection, 1, 10) < 0 || (connection.revents & (POLLHUP | POLLERR)) != 0) return;
  }
}

void FrameWatcher::HandleEvent(const void* raw) {
  const auto& event = *static_cast<const XEvent*>(raw);
  std::lock_guard<std::mutex> lock(mutex_);
  switch (event.type) {
    case CreateNotify: {
      const auto& e = event.xcreatewindow;
      // A creation counts as a first geometry, so a window that is never resized still has a
      // rectangle in the log.
      changes_.push_back({e.window, false, {e.x, e.y, e.width, e.height}});
      // From here on the window's own sizes and maps reach us wherever the
      // window manager puts it, for the messages (the first ones may be missed:
      // GTK maps a window right after making it).
      if (!e.override_redirect) XSelectInput(listener_, e.window, StructureNotifyMask);
      break;
    }
    case ConfigureNotify: {
      const auto& e = event.xconfigure;
      changes_.push_back({e.window, false, {e.x, e.y, e.width, e.height}});
      break;
    }
    case MapNotify:
      changes_.push_back({event.xmap.window, true, {}});
      break;
    default:
      break;
  }
}

// Climbs from parent to parent until the next step would be the root. The climb is repeated on
// each call because a window manager may reparent the client at any time. A failed query gives
// std::nullopt.
std::optional<WindowId> FrameWatcher::FrameOf(WindowId client) {
  Window current = client;
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(query_, current, &root, &parent, &children, &count) == 0) return std::nullopt;
    if (children != nullptr) XFree(children);
    if (parent == root_ || parent == 0) return current;
    current = parent;
  }
}

std::optional<Rect> FrameWatcher::FirstShownFrame(WindowId client) {
  const auto frame = FrameOf(client);
  if (!frame) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<Rect> placed;
  bool mapped = false;
  // Replays the log from its start, whatever Mark did, keeping the latest geometry until the frame
  // is both mapped and larger than a point. Created at 1x1, mapped, then sized to 800x600, it
  // yields 800x600; sized first and mapped later, it yields the size held at the map.
  for (const Change& change : changes_) {
    if (change.window != *frame) continue;
    if (change.mapped)
      mapped = true;
    else
      placed = change.rect;
    if (mapped && placed && placed->width > 1 && placed->height > 1) return placed;
  }
  return std::nullopt;
}

std::vector<Rect> FrameWatcher::FramesSinceMark(WindowId client) {
  const auto frame = FrameOf(client);
  std::vector<Rect> frames;
  if (!frame) return frames;
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = markIndex_; i < changes_.size(); ++i) {
    if (changes_[i].window == *frame && !changes_[i].mapped) frames.push_back(changes_[i].rect);
  }
  return frames;
}

std::string FrameWatcher::History(WindowId client, bool sinceMark) {
  // If the frame cannot be found, the client's own entries are still listed.
  const WindowId frame = FrameOf(client).value_or(client);
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text;
  for (size_t i = sinceMark ? markIndex_ : 0; i < changes_.size(); ++i) {
    const Change& change = changes_[i];
    if (change.window != client && change.window != frame) continue;
    if (!text.empty()) text += ", ";
    text += change.window == client ? "client " : "frame ";
    text += change.mapped
                ? std::string("map")
                : std::to_string(change.rect.width) + "x" + std::to_string(change.rect.height) +
                      "+" + std::to_string(change.rect.x) + "+" + std::to_string(change.rect.y);
  }
  return text;
}

void FrameWatcher::Mark() {
  XSync(query_, False);
  std::lock_guard<std::mutex> lock(mutex_);
  markIndex_ = changes_.size();
}

}  // namespace ostrel::e2e
