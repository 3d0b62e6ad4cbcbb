// The queued message that a GDK event stands for, as the message hooks see it.
//
// The window (hwnd) is the widget the event is for: for keys the focus widget
// of the event's toplevel window (keys go to the focused control, as on
// Windows), for pointer events the widget owning the event's GdkWindow,
// otherwise that widget too, or nullptr.
//
// Keys: one WM_KEYDOWN (or WM_SYSKEYDOWN) per press and one WM_KEYUP (or
// WM_SYSKEYUP) per release, wParam the virtual-key code. No WM_CHAR is made:
// GDK's key press already carries the character, and the toolkit hands both
// to the focused widget as one event; a separate character message would have
// no event of its own to be delivered with. lParam is 0: GDK gives no
// Windows scan code.
//
// Pointer: WM_MOUSEMOVE, WM_xBUTTONDOWN/UP/DBLCLK, WM_MOUSEWHEEL and
// WM_MOUSEHWHEEL, wParam the MK_* flags (with the wheel's delta in the high
// word, 120 a notch), lParam the position in the event's window (on the
// screen for the wheel, as on Windows).
//
// Anything else is WM_NULL with wParam and lParam 0.
#pragma once

#include <gdk/gdk.h>

#include "win/WinTypes.h"

namespace vcl::gtk {

MSG MessageFromEvent(const GdkEvent& event);

}  // namespace vcl::gtk
