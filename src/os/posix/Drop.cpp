// Drops of files from the desktop's file manager: lists of "text/uri-list".
#include "os/Drop.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "os/DropList.h"
#include "os/InstanceGuard.h"

namespace os {
namespace {

void OnDataReceived(GtkWidget* widget, GdkDragContext*, gint, gint, GtkSelectionData* data, guint,
                    guint, gpointer) {
  auto* drop = new DropList;
  if (gchar** uris = gtk_selection_data_get_uris(data)) {
    for (gchar** uri = uris; *uri != nullptr; ++uri) {
      // Only local files are files; any other address in the list is left out.
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
        drop->paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  // Queued like the platform's own drop message, so that it takes the message
  // loop's course; the window's dispatch releases it with DragFinish.
  if (PostMessageA(reinterpret_cast<HWND>(widget), WM_DROPFILES, reinterpret_cast<WPARAM>(drop),
                   0) == FALSE)
    delete drop;
}

}  // namespace

void DragAcceptFiles(HWND window, BOOL accept) {
  auto* widget = reinterpret_cast<GtkWidget*>(window);
  if (widget == nullptr) return;
  if (accept == FALSE) {
    gtk_drag_dest_unset(widget);
    return;
  }
  // Copies only: a drop taken as a move tells the file manager to delete the
  // originals, even those whose copy was refused. A drag that offers nothing but
  // a move (Shift held) is refused instead.
  gtk_drag_dest_set(widget, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_dest_add_uri_targets(widget);
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnDataReceived), nullptr);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDataReceived), nullptr);
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
  return drop == nullptr ? 0 : QueryDropList(*DropListOf(drop), index, buffer, size);
}

void DragFinish(HDROP drop) { delete DropListOf(drop); }

}  // namespace os
