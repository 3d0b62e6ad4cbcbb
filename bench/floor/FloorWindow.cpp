// The floor of the start-up benchmark: a GTK 3 window holding a WebKitGTK 4.1 web
// view with the engine's default settings, loading one address. Nothing else, so
// that whatever the launcher costs beyond this is the launcher's own.
//
// The window is maximized only so that it paints as many pixels as the launcher,
// whose window is maximized from its first showing.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

constexpr const char* kDefaultAddress = "http://127.0.0.1:1200/?nopopup";

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const char* address = kDefaultAddress;
  bool noCompositing = false;
  bool documentViewer = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-compositing") == 0) {
      noCompositing = true;
    } else if (std::strcmp(argv[i], "--document-viewer") == 0) {
      documentViewer = true;
    } else {
      address = argv[i];
    }
  }
  // The variants: the engine with one of the launcher's choices at a time, so
  // that each choice is measured apart from the launcher's own code.
  if (documentViewer) {
    webkit_web_context_set_cache_model(webkit_web_context_get_default(),
                                       WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Ostrel bench floor");
  gtk_window_maximize(GTK_WINDOW(window));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  if (noCompositing) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
