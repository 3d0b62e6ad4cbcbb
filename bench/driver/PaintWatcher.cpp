/*
 * Records what is drawn on an X display, with the server's own times, so that a caller can date a
 * drawing seen between two reads of the screen. A listener thread appends drawings and marks to
 * one list in the order they arrive. Place adds a mark by changing a root window property, and
 * DrawnBetween returns the drawings between two marks. The mutex guards the list and both
 * counters; the condition variable wakes waiting callers. Marks go over a second connection, as
 * the first belongs to the thread once it runs.
 */
#include "PaintWatcher.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <stdexcept>

namespace ostrel::bench {
namespace {

// Also bounds how long the destructor waits for the thread to notice the stop flag.
constexpr int kListenPollMs = 10;
constexpr auto kMarkTimeout = std::chrono::seconds(1);

}  // namespace

PaintWatcher::PaintWatcher(const std::string& displayName) {
  listener_ = XOpenDisplay(displayName.c_str());
  marker_ = XOpenDisplay(displayName.c_str());
  if (listener_ == nullptr || marker_ == nullptr) {
    // Closed by hand, as the destructor does not run for an object whose constructor throws.
    if (listener_ != nullptr) XCloseDisplay(listener_);
    if (marker_ != nullptr) XCloseDisplay(marker_);
    throw std::runtime_error("cannot open X display " + displayName);
  }
  int damageError = 0;
  if (XDamageQueryExtension(listener_, &damageEvent_, &damageError) == 0) {
    XCloseDisplay(listener_);
    XCloseDisplay(marker_);
    throw std::runtime_error("the X display " + displayName + " has no damage extension");
  }
  root_ = DefaultRootWindow(listener_);
  markAtom_ = XInternAtom(listener_, "_OSTREL_BENCH_MARK", False);
  // The root's damage takes in what is drawn in every window on it: the server
  // reports each drawing as it is done, with its time.
  XDamageCreate(listener_, root_, XDamageReportRawRectangles);
  XSelectInput(listener_, root_, PropertyChangeMask | SubstructureNotifyMask);
  XSync(listener_, False);
  // Started last: the thread uses the connection, the atom and the event base set up above.
  thread_ = std::thread([this] { Listen(); });
}

PaintWatcher::~PaintWatcher() {
  stop_ = true;
  // The thread must be gone before its connection is closed below.
  thread_.join();
  XDeleteProperty(marker_, root_, markAtom_);
  XCloseDisplay(marker_);
  XCloseDisplay(listener_);
}

void PaintWatcher::Listen() {
  pollfd connection{ConnectionNumber(listener_), POLLIN, 0};
  while (!stop_) {
    // Emptied before each poll: Xlib may already hold events in its own queue, which poll on the
    // socket cannot see. XPending also sends requests still waiting in the buffer.
    while (XPending(listener_) > 0) {
      XEvent event{};
      XNextEvent(listener_, &event);
      std::lock_guard<std::mutex> lock(mutex_);
      // The server assigns extension event numbers at run time, hence the offset.
      if (event.type == damageEvent_ + XDamageNotify) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        events_.push_back({false,
                           static_cast<std::uint32_t>(damage.timestamp),
                           {damage.area.x, damage.area.y, damage.area.width, damage.area.height}});
        ++changesSeen_;
        marked_.notify_all();
      } else if (event.type == PropertyNotify && event.xproperty.atom == markAtom_) {
        events_.push_back({true, static_cast<std::uint32_t>(event.xproperty.time), {}});
        ++marksSeen_;
        marked_.notify_all();
      } else if (event.type == CreateNotify && event.xcreatewindow.override_redirect == 0) {
        // A program's window, before the window manager takes it: its own map
        // reaches us wherever the window manager puts it.
        XSelectInput(listener_, event.xcreatewindow.window, StructureNotifyMask);
      } else if (event.type == MapNotify) {
        // A map wakes those waiting for a change but adds no entry to the list, so DrawnBetween
        // does not report it.
        ++changesSeen_;
        marked_.notify_all();
      }
    }
    if (::poll(&connection, 1, kListenPollMs) < 0 ||
        (connection.revents & (POLLHUP | POLLERR)) != 0) {
      return;
    }
  }
}

std::optional<PaintWatcher::Mark> PaintWatcher::Place() {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::size_t wanted = marksSeen_ + 1;
  // Released during the round trip, since the listener needs the mutex to record the mark.
  lock.unlock();
  const unsigned char value = 0;
  XChangeProperty(marker_, root_, markAtom_, XA_CARDINAL, 8, PropModeReplace, &value, 1);
  // Processed once the round trip returns: a read of the screen asked for after
  // this on any connection is served after the mark.
  XSync(marker_, False);
  lock.lock();
  if (!marked_.wait_for(lock, kMarkTimeout, [&] { return marksSeen_ >= wanted; })) {
    return std::nullopt;
  }
  // The marks come in the order they were placed, and only this thread places.
  std::size_t seen = 0;
  // Finds the mark by its number: after two earlier marks, the third in the list is ours.
  for (std::size_t index = 0; index < events_.size(); ++index) {
    if (events_[index].mark && ++seen == wanted) return Mark{index, events_[index].serverMs};
  }
  return std::nullopt;
}

std::size_t PaintWatcher::ChangesSeen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return changesSeen_;
}

// `seen` should come from ChangesSeen before the caller's read of the screen. A change since then
// ends the wait at once; a timeout returns without a sign.
void PaintWatcher::WaitForChangeAfter(std::size_t seen, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  marked_.wait_for(lock, timeout, [&] { return changesSeen_ > seen; });
}

std::vector<std::uint32_t> PaintWatcher::DrawnBetween(const Mark& from, const Mark& to,
                                                      const e2e::Rect& area) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::uint32_t> times;
  // Both marks are left out, and so is a drawing that does not touch `area`.
  for (std::size_t index = from.index + 1; index < to.index && index < events_.size(); ++index) {
    const Event& event = events_[index];
    if (!event.mark && !event.area.Intersect(area).empty()) times.push_back(event.serverMs);
  }
  return times;
}

// With drawings at 100 and 140 since the failed read, the result is 140. With none there but one
// at 150 during the read, it is 150. With neither, the mark's time stands in.
std::uint32_t DrawnAt(const std::vector<std::uint32_t>& sinceFailedRead,
                      const std::vector<std::uint32_t>& duringRead, std::uint32_t readMarkMs) {
  if (!sinceFailedRead.empty()) return sinceFailedRead.back();
  if (!duringRead.empty()) return duringRead.front();
  return readMarkMs;
}

}  // namespace ostrel::bench
