// The copy queue on the desktop: what the window layer and the drops tell it.
#pragma once

#include <gtk/gtk.h>

namespace os::gtk {

// The window whose drops are copied: the progress shows over its content, when
// that content is an overlay.
void SetCopyProgressWindow(GtkWidget* widget);
// Escape while the progress shows stops the copies (or, once they ended, puts
// their report away). True when the key was taken.
bool TakeCopyKey(const GdkEvent& event);
// Asks whether to stop copies still running, over `parent`; stops them and waits
// for them when the user says so. True when the window may close.
bool MayCloseDuringCopies(GtkWindow* parent);

}  // namespace os::gtk
