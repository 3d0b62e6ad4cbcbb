/*
 * Builds the fixed-size test form, which notes each message before acting on it, and runs the
 * thread's messages through HandleMessage for a bounded time. A test posts something, pumps, then
 * compares the recorded list, which grows until the test clears it.
 */
#include "Win32Test.h"

#include <algorithm>

#include "vcl/win32/Loop.h"

namespace vcl::win32::test {

RecordingForm::RecordingForm(TComponent* Owner) : TForm(Owner) {
  Caption = "Ostrel";
  WindowClassName = "OstrelVclTestWindow";
  ClientWidth = 692;
  ClientHeight = 433;
  BorderStyle = bsSingle;
  Position = poDesktopCenter;
  Color = clWhite;
}

void RecordingForm::Dispatch(void* Message) {
  seen.push_back(*static_cast<TMessage*>(Message));
  TForm::Dispatch(Message);
}

int RecordingForm::Count(UINT msg) const {
  return static_cast<int>(
      std::count_if(seen.begin(), seen.end(), [msg](const TMessage& m) { return m.Msg == msg; }));
}

std::vector<TMessage> RecordingForm::AppMessages() const {
  std::vector<TMessage> app;
  // Registered messages start at 0xC000 and are left out.
  for (const TMessage& m : seen)
    if (m.Msg >= WM_APP && m.Msg <= 0xBFFF) app.push_back(m);
  return app;
}

bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const DWORD start = ::GetTickCount();
  MSG msg;
  for (;;) {
    // Emptied before each wait, because MsgWaitForMultipleObjects does not wake for input already
    // seen in the queue.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      HandleMessage(msg);
      if (done && done()) return true;
    }
    if (done && done()) return true;
    // Unsigned subtraction survives the counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= milliseconds) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
  }
}

void PumpFor(DWORD milliseconds) { PumpUntil(nullptr, milliseconds); }

COLORREF ClientPixel(HWND window, int x, int y) {
  HDC dc = ::GetDC(window);
  const COLORREF colour = ::GetPixel(dc, x, y);
  ::ReleaseDC(window, dc);
  return colour;
}

}  // namespace vcl::win32::test
