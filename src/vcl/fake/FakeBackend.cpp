/*
 * Records what the class library asks of its backend, without a display, and lets a test play the
 * part of the user and the clock. State() and Dialogs() hold the shared records until Reset, while
 * each window's record lives in its peer and timers are found through a map. Posted messages wait
 * in State().posted until DeliverPosted or RunLoop hands them, oldest first, to the application.
 */
#include <algorithm>
#include <map>

#include "text/Translate.h"
#include "vcl/Backend.h"
#include "vcl/fake/FakeVcl.h"

namespace vcl::fake {
namespace {

// Starts at 1, as 0 would be the null handle. Reset leaves the count running, so windows made
// after it get new handles.
int nextHandle = 1;

class FakeWindowPeer final : public backend::WindowPeer {
 public:
  explicit FakeWindowPeer(TForm& form) : handle_(reinterpret_cast<HWND>(nextHandle++)) {
    record_.form = &form;
  }
  HWND Handle() override { return handle_; }
  void Show() override { record_.shown = true; }
  TWindowState WindowState() const override { return record_.state; }
  void SetWindowState(TWindowState state) override { record_.state = state; }
  void Restore() override {
    ++record_.restores;
    record_.state = wsNormal;
  }
  void BringToFront(const std::string& activationToken) override {
    ++record_.broughtToFront;
    record_.activationToken = activationToken;
  }
  void FocusControl(TWinControl& control) override { record_.focused = &control; }

  WindowRecord record_;

 private:
  HWND handle_;
};

class FakeTimerPeer final : public backend::TimerPeer {
 public:
  void Start(unsigned milliseconds, std::function<void()> tick) override {
    running_ = true;
    // Lets a test tell a restarted timer from one whose count went on. A new TTimer already stands
    // at 1, since its constructor starts it.
    ++starts_;
    interval_ = milliseconds;
    tick_ = std::move(tick);
  }
  void Stop() override { running_ = false; }

  bool running_ = false;
  int starts_ = 0;
  unsigned interval_ = 0;
  std::function<void()> tick_;
};

class FakeImagePeer final : public backend::ImagePeer {
 public:
  void SetPicture(Bitmap) override {}
  void SetVisible(bool) override {}
};

// Maps a living timer to its recorder, as TTimer gives no access to its peer. The map does not own
// the recorders; RegisteredTimerPeer enters its own and takes it out when destroyed.
std::map<TTimer*, FakeTimerPeer*>& Timers() {
  static std::map<TTimer*, FakeTimerPeer*> timers;
  return timers;
}

class RegisteredTimerPeer final : public backend::TimerPeer {
 public:
  explicit RegisteredTimerPeer(TTimer& timer) : timer_(timer) { Timers()[&timer_] = &peer_; }
  ~RegisteredTimerPeer() override { Timers().erase(&timer_); }
  void Start(unsigned milliseconds, std::function<void()> tick) override {
    peer_.Start(milliseconds, std::move(tick));
  }
  void Stop() override { peer_.Stop(); }

 private:
  TTimer& timer_;
  FakeTimerPeer peer_;
};

FakeTimerPeer* PeerOf(TTimer& timer) {
  auto found = Timers().find(&timer);
  return found == Timers().end() ? nullptr : found->second;
}

}  // namespace

Record& State() {
  static Record record;
  return record;
}

// Clears only the two shared records; existing windows keep theirs and timers stay registered.
void Reset() {
  State() = Record{};
  Dialogs() = DialogRecord{};
}

// Peer() makes the window when there is none, so merely asking for the record can create it.
WindowRecord* WindowOf(TForm& form) {
  auto* peer = dynamic_cast<FakeWindowPeer*>(&form.Peer());
  return peer == nullptr ? nullptr : &peer->record_;
}

void ChangeWindowState(TForm& form, TWindowState state) {
  // Set before the notice, so that an OnResize handler already reads the new state.
  if (WindowRecord* window = WindowOf(form)) window->state = state;
  form.NotifyResize();
}

bool TimerRunning(TTimer& timer) {
  FakeTimerPeer* peer = PeerOf(timer);
  return peer != nullptr && peer->running_;
}

int TimerStarts(TTimer& timer) {
  FakeTimerPeer* peer = PeerOf(timer);
  return peer == nullptr ? 0 : peer->starts_;
}

unsigned TimerInterval(TTimer& timer) {
  FakeTimerPeer* peer = PeerOf(timer);
  return peer == nullptr ? 0 : peer->interval_;
}

bool Tick(TTimer& timer) {
  FakeTimerPeer* peer = PeerOf(timer);
  if (peer == nullptr || !peer->running_) return false;
  // Runs a copy, because a handler that calls SetInterval replaces tick_ while it is still
  // running.
  const std::function<void()> tick = peer->tick_;
  tick();
  return true;
}

// Also delivers what handlers post meanwhile. A quit request stops it and leaves the remaining
// messages queued.
int DeliverPosted() {
  int delivered = 0;
  while (!State().posted.empty() && !State().quitRequested) {
    MSG msg = State().posted.front();
    // Off the queue before delivery, so a handler that calls DeliverPosted itself does not get the
    // same message again.
    State().posted.pop_front();
    if (Application != nullptr) Application->ProcessQueuedMessage(msg);
    ++delivered;
  }
  return delivered;
}

}  // namespace vcl::fake

namespace vcl::backend {

void Initialize() {
  ++fake::State().initializeCalls;
  if (fake::State().failInitialize) throw Exception(_("The display cannot be opened"));
}

// Returns once the queue is empty instead of waiting for more, so a test's Run comes back by
// itself.
void RunLoop() {
  ++fake::State().runLoopCalls;
  fake::DeliverPosted();
}

void QuitLoop() { fake::State().quitRequested = true; }

void PostMessage(const MSG& msg) { fake::State().posted.push_back(msg); }

void ShowErrorBox(const std::string& title, const std::string& text) {
  fake::State().errorBoxes.push_back({title, text});
}

void SetApplicationIcon(TResourceBytes) {}

std::unique_ptr<WindowPeer> CreateWindowPeer(TForm& form) {
  return std::make_unique<fake::FakeWindowPeer>(form);
}

std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& timer) {
  return std::make_unique<fake::RegisteredTimerPeer>(timer);
}

std::unique_ptr<ImagePeer> CreateImagePeer(TImage&, WindowPeer&) {
  return std::make_unique<fake::FakeImagePeer>();
}

}  // namespace vcl::backend

namespace vcl::fake {
DialogRecord& Dialogs() {
  static DialogRecord record;
  return record;
}
}  // namespace vcl::fake

namespace vcl {
// Windows inside the dialog are those listed in insideWindows, whichever `dialog` is asked about.
// A match is noted in `delivered` and not dispatched.
BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (msg == nullptr) return FALSE;
  auto& inside = fake::Dialogs().insideWindows;
  const bool ours =
      msg->hwnd == dialog || std::find(inside.begin(), inside.end(), msg->hwnd) != inside.end();
  if (!ours) return FALSE;
  fake::Dialogs().delivered.push_back(*msg);
  return TRUE;
}
}  // namespace vcl
