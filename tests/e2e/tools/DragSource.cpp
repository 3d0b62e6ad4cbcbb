// A window that offers the files named on its command line for dragging, the way
// a desktop file manager does: as a "text/uri-list" of file:// addresses. The
// whole window is the drag handle, so a test can start a drag anywhere in it.
//
//   ostrel-test-dragsource FILE...          (window title "Ostrel test drag source")
//   ostrel-test-dragsource --uris [URI...]  offers these addresses as they are,
//                                           none at all included
//
// Like a file manager it offers to copy, move or link; Shift asks for a move.
// Prints "drag-begin", "drag-data-get", "drag-data-delete" (where a file manager
// would now delete the originals), "drag-failed <reason>" when the drag ended
// without a drop, then "drop-accepted" or "drop-refused" (what the drop target
// answered, as far as the protocol tells) and "drag-end" on standard output, so
// a test can tell how far a drag got and what it asked for.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void Report(const char* event) {
  std::printf("%s\n", event);
  std::fflush(stdout);
}

void OnDragBegin(GtkWidget*, GdkDragContext*, gpointer) { Report("drag-begin"); }

void OnDragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                   gpointer uris) {
  gtk_selection_data_set_uris(data, static_cast<gchar**>(uris));
  Report("drag-data-get");
}

void OnDragDataDelete(GtkWidget*, GdkDragContext*, gpointer) { Report("drag-data-delete"); }

void OnDragEnd(GtkWidget*, GdkDragContext* context, gpointer) {
  Report(gdk_drag_drop_succeeded(context) != FALSE ? "drop-accepted" : "drop-refused");
  Report("drag-end");
}

gboolean OnDragFailed(GtkWidget*, GdkDragContext*, GtkDragResult result, gpointer) {
  const std::string line = "drag-failed " + std::to_string(static_cast<int>(result));
  Report(line.c_str());
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  std::vector<gchar*> uris;  // ends in nullptr, as GTK wants the list
  const bool asGiven = argc > 1 && std::string(argv[1]) == "--uris";
  for (int i = asGiven ? 2 : 1; i < argc; ++i) {
    if (asGiven) {
      uris.push_back(g_strdup(argv[i]));
      continue;
    }
    // Relative names are taken from the working folder, as a shell user expects.
    gchar* absolute = g_canonicalize_filename(argv[i], nullptr);
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(absolute, nullptr, &error);
    g_free(absolute);
    if (uri == nullptr) {
      std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[i], error->message);
      g_error_free(error);
      return 2;
    }
    uris.push_back(uri);
  }
  if (uris.empty() && !asGiven) {
    std::fprintf(stderr, "usage: %s FILE... | --uris [URI...]\n", argv[0]);
    return 2;
  }
  uris.push_back(nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Ostrel test drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 240, 160);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // An event box: a plain label has no window of its own to take the press.
  GtkWidget* handle = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(handle), gtk_label_new("Drag these files"));
  gtk_container_add(GTK_CONTAINER(window), handle);
  gtk_drag_source_set(
      handle, GDK_BUTTON1_MASK, nullptr, 0,
      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
  gtk_drag_source_add_uri_targets(handle);
  g_signal_connect(handle, "drag-begin", G_CALLBACK(OnDragBegin), nullptr);
  g_signal_connect(handle, "drag-data-get", G_CALLBACK(OnDragDataGet), uris.data());
  g_signal_connect(handle, "drag-data-delete", G_CALLBACK(OnDragDataDelete), nullptr);
  g_signal_connect(handle, "drag-end", G_CALLBACK(OnDragEnd), nullptr);
  g_signal_connect(handle, "drag-failed", G_CALLBACK(OnDragFailed), nullptr);

  gtk_widget_show_all(window);
  gtk_main();
  for (gchar* uri : uris) g_free(uri);
  return 0;
}
