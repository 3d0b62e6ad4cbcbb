// Drops of files from the desktop's file manager: lists of "text/uri-list".
//
// Only drags that come from another program are drops. A drag that starts in
// this process is a page's own (a link, a picture, any element the page makes
// draggable, with whatever list it chooses to offer): the web view is no drop
// target, so it would land on the window and make the launcher copy files the
// page named. And only a list that names a file of this machine is a drop; any
// other (links dragged from a browser, files of other hosts) is refused, so the
// page stays where it is.
#include "os/Drop.h"

#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "os/DropList.h"
#include "os/LocalMessages.h"
#include "os/gtk/CopyQueueGtk.h"
#include "os/gtk/DroppedUris.h"

namespace os {
namespace {

// Whether a drop of this drag would be taken: a list of addresses from another
// program, offered for copying. Copies only: a drop taken as a move tells the
// file manager to delete the originals, even those whose copy was refused, so a
// drag that offers nothing but a move (Shift held) is refused.
bool Acceptable(GtkWidget* widget, GdkDragContext* context) {
  return gtk_drag_get_source_widget(context) == nullptr &&
         (gdk_drag_context_get_actions(context) & GDK_ACTION_COPY) != 0 &&
         gtk_drag_dest_find_target(widget, context, nullptr) != GDK_NONE;
}

gboolean OnDragMotion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                      gpointer) {
  if (Acceptable(widget, context)) {
    gtk_drag_highlight(widget);
    gdk_drag_status(context, GDK_ACTION_COPY, time);
  } else {
    gtk_drag_unhighlight(widget);
    gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  }
  return TRUE;
}

void OnDragLeave(GtkWidget* widget, GdkDragContext*, guint, gpointer) {
  gtk_drag_unhighlight(widget);
}

gboolean OnDragDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
  // The motion answers already refused such a drag; a source that drops anyway
  // is told no here.
  if (!Acceptable(widget, context)) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  gtk_drag_get_data(widget, context, gtk_drag_dest_find_target(widget, context, nullptr), time);
  return TRUE;
}

std::vector<std::string> ReceivedUris(GtkSelectionData* data) {
  std::vector<std::string> uris;
  if (gchar** list = gtk_selection_data_get_uris(data)) {
    for (gchar** uri = list; *uri != nullptr; ++uri) uris.emplace_back(*uri);
    g_strfreev(list);
  }
  return uris;
}

void OnDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                    guint, guint time, gpointer) {
  std::vector<std::string> files = gtk::LocalFilesIn(ReceivedUris(data), g_get_host_name());
  if (files.empty()) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    return;
  }
  auto* drop = new DropList{std::move(files)};
  // Queued like the platform's own drop message, so that it takes the message
  // loop's course; the window's dispatch releases it with DragFinish.
  MSG message{};
  message.hwnd = reinterpret_cast<HWND>(widget);
  message.message = WM_DROPFILES;
  message.wParam = reinterpret_cast<WPARAM>(drop);
  const bool posted = PostLocalMessage(message) != FALSE;
  if (!posted) delete drop;
  gtk_drag_finish(context, posted ? TRUE : FALSE, FALSE, time);
}

}  // namespace

void DragAcceptFiles(HWND window, BOOL accept) {
  auto* widget = reinterpret_cast<GtkWidget*>(window);
  if (widget == nullptr) return;
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnDragMotion), nullptr);
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnDragLeave), nullptr);
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnDragDrop), nullptr);
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnDataReceived), nullptr);
  if (accept == FALSE) {
    gtk_drag_dest_unset(widget);
    return;
  }
  // No default handling: which drags are taken, and how a drop ends, is
  // decided above.
  gtk_drag_dest_set(widget, static_cast<GtkDestDefaults>(0), nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_dest_add_uri_targets(widget);
  gtk::SetCopyProgressWindow(widget);
  g_signal_connect(widget, "drag-motion", G_CALLBACK(OnDragMotion), nullptr);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(OnDragLeave), nullptr);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDragDrop), nullptr);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDataReceived), nullptr);
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
  return drop == nullptr ? 0 : QueryDropList(*DropListOf(drop), index, buffer, size);
}

void DragFinish(HDROP drop) { delete DropListOf(drop); }

}  // namespace os
