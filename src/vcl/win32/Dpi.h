// The scale of the monitor a window is on. The program declares itself aware
// of each monitor's scale (its manifest), so the system no longer stretches the
// window as a bitmap: the form's design sizes, which are at 96 DPI, are scaled
// here instead.
#pragma once

#include "win/WinTypes.h"

namespace vcl::win32 {

inline constexpr UINT kDesignDpi = 96;
// Sent when the window moves to a monitor of another scale or the scale
// changes; wParam holds the new DPI, lParam the suggested window rectangle.
inline constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED

// The window's DPI: its monitor's where the system tells it (Windows 10 1607
// on), else the system's.
UINT WindowDpi(HWND window);
// `value` at 96 DPI, at `dpi`.
int ScaleToDpi(int value, UINT dpi);
// The window rectangle around `client` for the frame, with the frame's metrics
// at `dpi` where the system can tell them.
void AdjustForDpi(RECT& client, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace vcl::win32
