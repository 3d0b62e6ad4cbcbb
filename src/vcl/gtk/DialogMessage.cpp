#include <gtk/gtk.h>

#include "vcl/Messages.h"
#include "vcl/gtk/GtkWindowPeer.h"
#include "vcl/gtk/MessageHook.h"

namespace vcl {

namespace {

bool IsInside(HWND window, HWND dialog) {
  GtkWidget* widget = gtk::ToWidget(window);
  GtkWidget* container = gtk::ToWidget(dialog);
  if (!GTK_IS_WIDGET(widget) || !GTK_IS_WIDGET(container)) return false;
  return widget == container || gtk_widget_is_ancestor(widget, container) != FALSE;
}

}  // namespace

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  // Only a message that stands for a toolkit event can be delivered by the
  // toolkit; a posted message has no event and stays the loop's.
  if (dialog == nullptr || msg == nullptr || !gtk::IsMessageOfEventInFlight(*msg)) return FALSE;
  if (msg->hwnd == nullptr || !IsInside(msg->hwnd, dialog)) return FALSE;
  gtk::DeliverEventInFlight();
  return TRUE;
}

}  // namespace vcl
