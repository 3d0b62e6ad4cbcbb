// What the tests of the Win32 window layer share: a form that records its
// messages, and the message loop's course run for a while.
#pragma once

#include <functional>
#include <vector>

#include "vcl/Forms.h"

namespace vcl::win32::test {

// A bsSingle form of the launcher's design size whose Dispatch records every
// message before passing it on.
class RecordingForm : public TForm {
 public:
  explicit RecordingForm(TComponent* Owner = nullptr);
  void Dispatch(void* Message) override;
  int Count(UINT msg) const;
  // The messages of kind WM_APP and above, in the order they came.
  std::vector<TMessage> AppMessages() const;

  std::vector<TMessage> seen;
};

// Takes every message that comes within `milliseconds` through the loop's
// course, or until `done` holds; true when it did.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 2000);
void PumpFor(DWORD milliseconds);

// The colour of a pixel of the window's client area, as on the screen.
COLORREF ClientPixel(HWND window, int x, int y);

inline constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace vcl::win32::test
