// The message loop's course: the OnMessage hooks before anything else, and a
// handled message gets nothing more; the application's queued messages in the
// loop's order; the timers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Win32Test.h"
#include "vcl/AppEvnts.h"
#include "vcl/Backend.h"
#include "vcl/ExtCtrls.h"

namespace vcl::win32::test {
namespace {

// WM_APP + 7 is 0x8007, in the range Windows leaves to applications, so no system message can be
// mistaken for the probe.
constexpr UINT kProbe = WM_APP + 7;

// Builds the lParam of a real key press: repeat count 1 in the low word and the scan code from bit
// 16 up. A scan code of 0x1E gives 0x001E0001.
LPARAM KeyDownParam(WPARAM key) {
  const UINT scanCode = ::MapVirtualKeyA(static_cast<UINT>(key), 0 /* MAPVK_VK_TO_VSC */);
  return static_cast<LPARAM>(1 | (scanCode << 16));
}

TEST(MessageHookTest, AHandledMessageIsNeitherTranslatedNorDispatched) {
  struct Case {
    const char* name;
    UINT msg;
    WPARAM wParam;
    bool handled;
    int dispatched;  // how often the message reached the window
    int characters;  // WM_CHAR that translation made of it
  };
  const Case cases[] = {
      {"probe, not handled", kProbe, 1, false, 1, 0},
      {"probe, handled", kProbe, 1, true, 0, 0},
      {"key, not handled", WM_KEYDOWN, 'A', false, 1, 1},
      {"key, handled", WM_KEYDOWN, 'A', true, 0, 0},
  };
  for (const Case& c : cases) {
    RecordingForm form;
    form.Peer().Show();
    // Lets the messages that showing brings run out before the hook is installed.
    PumpFor(50);
    TApplicationEvents events(nullptr);
    int hookCalls = 0;
    events.OnMessage = [&](TMsg& msg, bool& Handled) {
      EXPECT_FALSE(Handled);
      // Everything else leaves with Handled still false and takes its normal course, so the window
      // goes on working while the hook is in place.
      if (msg.hwnd != form.Handle() || msg.message != c.msg) return;
      ++hookCalls;
      // The hook comes first: the window has not seen the message yet.
      EXPECT_EQ(form.Count(c.msg), 0) << c.name;
      Handled = c.handled;
    };
    form.seen.clear();
    const LPARAM lParam = c.msg == WM_KEYDOWN ? KeyDownParam(c.wParam) : 0;
    ::PostMessageA(form.Handle(), c.msg, c.wParam, lParam);
    // Translation posts WM_CHAR behind the key press, so the pump has to run on after WM_KEYDOWN
    // itself was taken.
    PumpFor(100);
    EXPECT_EQ(hookCalls, 1) << c.name;
    EXPECT_EQ(form.Count(c.msg), c.dispatched) << c.name;
    EXPECT_EQ(form.Count(WM_CHAR), c.characters) << c.name;
    for (const TMessage& m : form.seen) {
      if (m.Msg == WM_CHAR) {
        // The key code 'A' (0x41) without Shift becomes the character 'a' (0x61), which shows that
        // the character came from translation and is not the key code passed through.
        EXPECT_EQ(m.WParam, static_cast<WPARAM>('a')) << c.name;
      }
    }
  }
}

TEST(MessageHookTest, TheFirstHookThatHandlesAMessageEndsItsCourse) {
  RecordingForm form;
  form.Peer().Show();
  TApplicationEvents first(nullptr);
  TApplicationEvents second(nullptr);
  int secondCalls = 0;
  first.OnMessage = [&](TMsg& msg, bool& Handled) {
    // Only the probe is kept back; handling everything here would also starve the form of its
    // ordinary messages.
    if (msg.message == kProbe) Handled = true;
  };
  second.OnMessage = [&](TMsg& msg, bool&) {
    if (msg.message == kProbe) ++secondCalls;
  };
  ::PostMessageA(form.Handle(), kProbe, 0, 0);
  PumpFor(100);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(form.Count(kProbe), 0);
}

// Fills in only the target, number and wParam; the lParam, time and point stay zero. The wParam
// serves as the serial number by which the tests below check order.
MSG QueuedTo(HWND window, UINT msg, WPARAM wParam) {
  MSG queued{};
  queued.hwnd = window;
  queued.message = msg;
  queued.wParam = wParam;
  return queued;
}

TEST(QueuedMessageTest, ReachTheFormInTheLoopsOrderThroughTheHooks) {
  RecordingForm form;
  HWND window = form.Handle();
  TApplicationEvents events(nullptr);
  std::vector<WPARAM> hooked;
  events.OnMessage = [&](TMsg& msg, bool& Handled) {
    if (msg.hwnd != window || msg.message < WM_APP) return;
    hooked.push_back(msg.wParam);
    // Message 4 is recorded above before it is kept, so it appears in the hook's list and is
    // absent from the form's.
    Handled = msg.wParam == 4;  // a hook may keep a queued message too
  };
  // The application's queue and the thread's, interleaved.
  Application->PostMessage(QueuedTo(window, WM_APP + 20, 1));
  ::PostMessageA(window, WM_APP + 30, 2, 0);
  Application->PostMessage(QueuedTo(window, WM_APP + 20, 3));
  Application->PostMessage(QueuedTo(window, WM_APP + 20, 4));
  ::PostMessageA(window, WM_APP + 30, 5, 0);
  Application->PostMessage(QueuedTo(window, WM_APP + 20, 6));
  PumpFor(150);
  // The order is that of posting across both queues: emptying one queue before the other would
  // give 1, 3, 4, 6 and 2, 5 as separate runs.
  EXPECT_EQ(hooked, (std::vector<WPARAM>{1, 2, 3, 4, 5, 6}));
  std::vector<WPARAM> dispatched;
  for (const TMessage& m : form.AppMessages()) dispatched.push_back(m.WParam);
  EXPECT_EQ(dispatched, (std::vector<WPARAM>{1, 2, 3, 5, 6}));
}

TEST(QueuedMessageTest, AMessageQueuedWhileOneIsDeliveredComesAfterTheOnesBefore) {
  RecordingForm form;
  HWND window = form.Handle();
  TApplicationEvents events(nullptr);
  events.OnMessage = [&](TMsg& msg, bool&) {
    // Only message 1 triggers the extra post, so 9 does not queue another. By then 2 and 3 are
    // already waiting, hence 1, 2, 3, 9.
    if (msg.hwnd == window && msg.message == WM_APP + 20 && msg.wParam == 1)
      Application->PostMessage(QueuedTo(window, WM_APP + 20, 9));
  };
  for (WPARAM i = 1; i <= 3; ++i) Application->PostMessage(QueuedTo(window, WM_APP + 20, i));
  PumpFor(150);
  std::vector<WPARAM> order;
  for (const TMessage& m : form.AppMessages()) order.push_back(m.WParam);
  EXPECT_EQ(order, (std::vector<WPARAM>{1, 2, 3, 9}));
}

TEST(TimerTest, TicksUntilStopped) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  timer.SetInterval(20);
  // Three ticks of 20 ms need about 60 ms; the 2000 ms are only the limit for a slow machine, as
  // the pump returns once the third tick is counted.
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, 2000));
  timer.SetEnabled(false);
  // Read after the stop instead of assumed to be 3, so the comparison holds whatever number had
  // come by then.
  const int atStop = ticks;
  PumpFor(150);
  EXPECT_EQ(ticks, atStop);
  timer.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return ticks > atStop; }, 2000));
}

TEST(TimerTest, ATickThatWasDueNeverRunsAfterStopOrDestruction) {
  for (const bool destroy : {false, true}) {
    auto timer = std::make_unique<TTimer>(nullptr);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ++ticks; };
    timer->SetInterval(10);
    ::Sleep(60);  // the tick is due, unseen by the loop
    // Nothing was pumped since the interval was set, so no tick can have been counted yet. Both
    // ways of ending the timer must also discard the one that is due.
    if (destroy)
      timer.reset();
    else
      timer->SetEnabled(false);
    PumpFor(100);
    EXPECT_EQ(ticks, 0) << (destroy ? "destroyed" : "stopped");
  }
}

TEST(TimerTest, ATickMayDestroyItsOwnTimer) {
  auto* timer = new TTimer(nullptr);
  int ticks = 0;
  timer->OnTimer = [&](TObject*) {
    // Counted before the delete: the closure belongs to the timer's handler, and its references to
    // ticks and timer may be gone with it.
    ++ticks;
    delete timer;
  };
  timer->SetInterval(10);
  PumpFor(150);
  // 150 ms leave room for many ticks of 10 ms, so a count of 1 shows that none followed the
  // destruction.
  EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace vcl::win32::test
