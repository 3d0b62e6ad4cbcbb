#include "browser/webkitgtk/Downloads.h"

#include <gtk/gtk.h>

#include <string>

#include "browser/webkitgtk/DownloadName.h"

namespace browser::webkitgtk {
namespace {

constexpr guint kOutcomeShownMs = 4000;
// The window's own title, kept on the window while outcomes are shown in it.
constexpr const char* kOwnTitleKey = "ostrel-own-title";
constexpr const char* kTitleTimerKey = "ostrel-title-timer";
constexpr const char* kNameKey = "ostrel-download-name";

GtkWindow* WindowOf(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

gboolean RestoreTitle(gpointer data) {
  auto* window = GTK_WINDOW(data);
  const auto* own = static_cast<const char*>(g_object_get_data(G_OBJECT(window), kOwnTitleKey));
  if (own != nullptr) gtk_window_set_title(window, own);
  g_object_set_data(G_OBJECT(window), kOwnTitleKey, nullptr);
  g_object_set_data(G_OBJECT(window), kTitleTimerKey, nullptr);
  return G_SOURCE_REMOVE;
}

// "<name> saved" or "<name> not saved" in the title, then the title again.
void ShowOutcome(WebKitDownload* download, const char* outcome) {
  GtkWindow* window = WindowOf(download);
  if (window == nullptr) return;
  GObject* object = G_OBJECT(window);
  if (g_object_get_data(object, kOwnTitleKey) == nullptr) {
    const char* title = gtk_window_get_title(window);
    g_object_set_data_full(object, kOwnTitleKey, g_strdup(title != nullptr ? title : ""), g_free);
  }
  const guint pending = GPOINTER_TO_UINT(g_object_get_data(object, kTitleTimerKey));
  if (pending != 0) g_source_remove(pending);
  const auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kNameKey));
  const std::string text = std::string(name != nullptr ? name : "download") + " " + outcome;
  gtk_window_set_title(window, text.c_str());
  // The timer holds a reference, so that it never touches a window gone since.
  const guint timer = g_timeout_add_full(G_PRIORITY_DEFAULT, kOutcomeShownMs, RestoreTitle,
                                         g_object_ref(window), g_object_unref);
  g_object_set_data(object, kTitleTimerKey, GUINT_TO_POINTER(timer));
}

void OnFinished(WebKitDownload* download, gpointer) {
  if (g_object_get_data(G_OBJECT(download), "ostrel-failed") == nullptr)
    ShowOutcome(download, "saved");
}

void OnFailed(WebKitDownload* download, GError* error, gpointer) {
  g_object_set_data(G_OBJECT(download), "ostrel-failed", GINT_TO_POINTER(1));
  // A download the user cancelled in the dialog has nothing to report.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER) &&
      g_object_get_data(G_OBJECT(download), "ostrel-declined") != nullptr)
    return;
  ShowOutcome(download, "not saved");
}

std::string ProposedFolder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads != nullptr && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
  return g_get_home_dir();
}

void OnDialogResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* download = static_cast<WebKitDownload*>(data);
  gchar* path = response == GTK_RESPONSE_ACCEPT
                    ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                    : nullptr;
  if (path != nullptr) {
    gchar* base = g_path_get_basename(path);
    g_object_set_data_full(G_OBJECT(download), kNameKey, base, g_free);
    // The dialog asked before an existing file was chosen: the user agreed.
    webkit_download_set_allow_overwrite(download, TRUE);
    gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    g_free(path);
  } else {
    g_object_set_data(G_OBJECT(download), "ostrel-declined", GINT_TO_POINTER(1));
    webkit_download_cancel(download);
  }
  g_object_unref(dialog);
  g_object_unref(download);
}

gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  const std::string name = DownloadName(suggested != nullptr ? suggested : "");
  g_object_set_data_full(G_OBJECT(download), kNameKey, g_strdup(name.c_str()), g_free);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      "Save Download", WindowOf(download), GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, ProposedFolder().c_str());
  gtk_file_chooser_set_current_name(chooser, name.c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(OnDialogResponse), g_object_ref(download));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  // The download waits until the dialog's answer sets its destination.
  return TRUE;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(OnFinished), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(OnFailed), nullptr);
}

}  // namespace

void HandleDownloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

}  // namespace browser::webkitgtk
