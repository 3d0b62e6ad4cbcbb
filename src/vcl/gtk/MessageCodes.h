// The Windows codes for GDK's input: virtual keys, message kinds and modifier
// flags. Pure functions of GDK's values, so that the translation can be tested
// without a display.
#pragma once

#include <gdk/gdk.h>

#include "win/WinTypes.h"

namespace vcl::gtk {

// The virtual-key code of a key, whatever its case or shift level: 'A' for both
// a and A, as Windows names the physical key rather than the character. 0 for a
// key Windows has no code for.
WPARAM VirtualKeyFromKeyval(guint keyval);

// WM_KEYDOWN / WM_KEYUP, or their WM_SYS... forms for keys pressed with Alt
// (without Control, which makes Alt a character modifier) and for F10, as
// Windows reserves those for the window's menu. `state` is the event's modifier
// state, which for Alt's own press does not yet hold Alt.
UINT KeyMessageKind(bool pressed, WPARAM virtualKey, guint state);

// The MK_* flags of a pointer event: modifier keys and the buttons held.
WPARAM MouseKeyFlags(guint state);

// WM_LBUTTONDOWN and its kin for a button event; WM_NULL for buttons Windows
// reports otherwise (side buttons) and for triple clicks, which it does not
// report at all.
UINT ButtonMessageKind(GdkEventType type, guint button);

// The MK_* flag that a button's own press sets and its release clears.
WPARAM ButtonFlag(guint button);

}  // namespace vcl::gtk
