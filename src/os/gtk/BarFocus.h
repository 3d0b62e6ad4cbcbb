// The keyboard's way to the bars that lie over a window's page (find, copies,
// downloads) and back, as in a browser: F6 moves the focus from the page to
// each bar shown in turn and then back to the page, Shift+F6 the other way;
// Tab and Shift+Tab move between a bar's controls and stay in the bar; Escape
// in a bar gives the page its focus back. A bar that goes while it has the
// focus (its copies ended, its last row went) gives it back too, so that the
// keys never end up nowhere.
//
// F6 is the window's before the page's: a page that takes every key cannot
// keep the keyboard from the bars. With no bar shown, F6 keeps its course.
#pragma once

#include <gtk/gtk.h>

namespace os::gtk {

enum class BarEscape {
  kReturnsToPage,  // Escape in the bar gives the page its focus back
  kBarsOwn,        // the bar does something of its own with Escape
};

// Makes `bar`, already placed over its window's page (in the overlay that is
// the window's content), one of the bars the keyboard reaches.
void ReachByKeyboard(GtkWidget* bar, BarEscape escape);

// Takes F6 and Shift+F6, and Tab, Shift+Tab and Escape in a bar, before the
// window's widgets see them; true when the key was taken.
bool TakeBarKey(const GdkEvent& event);

}  // namespace os::gtk
