// The message loop on GLib's main loop, the thread's posted-message queue, and
// the standard error report.
#include <cstdio>
#include <deque>

#include <gtk/gtk.h>

#include "text/Translate.h"
#include "text/gettext/Gettext.h"
#include "vcl/Backend.h"
#include "vcl/gtk/AccessibilityBus.h"
#include "vcl/gtk/GtkWindowPeer.h"
#include "vcl/gtk/MessageHook.h"

namespace vcl::backend {
namespace {

GMainLoop* loop = nullptr;
bool quitRequested = false;
std::deque<MSG> posted;
guint postedSource = 0;

gboolean DeliverPosted(gpointer) {
  postedSource = 0;
  // One message per dispatch, so that a quit request ends the loop after the
  // current message, as the loop of the platform does.
  if (!posted.empty()) {
    MSG msg = posted.front();
    posted.pop_front();
    if (Application != nullptr) Application->ProcessQueuedMessage(msg);
  }
  if (!posted.empty() && postedSource == 0)
    postedSource = g_idle_add_full(G_PRIORITY_DEFAULT, DeliverPosted, nullptr, nullptr);
  return G_SOURCE_REMOVE;
}

}  // namespace

void Initialize() {
  // Before anything is shown: the launcher's texts in the desktop's language.
  text::gettext::UseGettext();
  gtk::HoldAccessibilityBridge();
  const bool opened = gtk_init_check(nullptr, nullptr) != FALSE;
  gtk::AskForAccessibilityBus();
  if (!opened) throw Exception(_("The display cannot be opened"));
  gtk::InstallMessageHook();
}

void RunLoop() {
  if (quitRequested) return;
  loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  loop = nullptr;
}

void QuitLoop() {
  quitRequested = true;
  if (loop != nullptr) g_main_loop_quit(loop);
}

void PostMessage(const MSG& msg) {
  posted.push_back(msg);
  if (postedSource == 0)
    postedSource = g_idle_add_full(G_PRIORITY_DEFAULT, DeliverPosted, nullptr, nullptr);
}

void ShowErrorBox(const std::string& title, const std::string& text) {
  if (gdk_display_get_default() == nullptr) {
    // No display to show a box on: the report goes where a terminal user sees it.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return;
  }
  GtkWindow* parent = nullptr;
  if (Application != nullptr && Application->MainForm() != nullptr)
    parent = GTK_WINDOW(Application->MainForm()->Handle());
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                          GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

void SetApplicationIcon(TResourceBytes png) { gtk::GtkWindowPeer::SetDefaultIcon(png); }

}  // namespace vcl::backend
