#include "browser/webkitgtk/FileChooser.h"

#include <optional>
#include <string>
#include <vector>

#include "browser/webkitgtk/AcceptFilter.h"
#include "text/Translate.h"

namespace browser::webkitgtk {
namespace {

constexpr const char* kStateKey = "ostrel-file-chooser";
constexpr const char* kAcceptHandler = "ostrelFileInputAccept";

// The engine tells the chooser only the MIME types of `accept`; the page's
// script world tells the whole list of the file input clicked, just before the
// engine asks for the chooser (both come in order over the same connection).
constexpr const char* kAcceptScript = R"JS(
(() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.ostrelFileInputAccept;
  if (!handler) return;
  document.addEventListener('click', (event) => {
    const input = event.target;
    if (input instanceof HTMLInputElement && input.type === 'file')
      handler.postMessage(input.accept || '');
  }, true);
})();
)JS";

struct Chooser {
  // The `accept` of the file input clicked last, until a chooser takes it.
  std::optional<std::string> accept;
};

void OnAcceptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  auto* chooser = static_cast<Chooser*>(g_object_get_data(G_OBJECT(view), kStateKey));
  if (chooser == nullptr) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (jsc_value_is_string(value) == FALSE) return;
  char* text = jsc_value_to_string(value);
  chooser->accept = text;
  g_free(text);
}

// Without the input's list (a script's input outside the document): the MIME
// types the engine passed on.
std::string AcceptFromRequest(WebKitFileChooserRequest* request) {
  std::string accept;
  const gchar* const* types = webkit_file_chooser_request_get_mime_types(request);
  for (; types != nullptr && *types != nullptr; ++types)
    accept += (accept.empty() ? "" : ",") + std::string(*types);
  return accept;
}

void OnChooserResponse(GtkNativeDialog* native, gint response, gpointer data) {
  auto* request = static_cast<WebKitFileChooserRequest*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* chosen = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
    std::vector<const gchar*> names;
    for (GSList* item = chosen; item != nullptr; item = item->next)
      names.push_back(static_cast<const gchar*>(item->data));
    names.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, names.data());
    g_slist_free_full(chosen, g_free);
  } else {
    webkit_file_chooser_request_cancel(request);
  }
  g_object_unref(request);
  g_object_unref(native);
}

gboolean OnRunFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
  auto* chooser = static_cast<Chooser*>(data);
  const std::string accept =
      chooser->accept.has_value() ? *chooser->accept : AcceptFromRequest(request);
  chooser->accept.reset();
  const bool multiple = webkit_file_chooser_request_get_select_multiple(request) != FALSE;

  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      multiple ? _("Open Files") : _("Open File"), GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
      GTK_FILE_CHOOSER_ACTION_OPEN, _("_Open"), _("_Cancel"));
  GtkFileChooser* files = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(files, multiple ? TRUE : FALSE);
  if (const auto accepted = FilterFromAccept(accept)) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, accepted->name.c_str());
    for (const std::string& pattern : accepted->patterns)
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    for (const std::string& type : accepted->mimeTypes)
      gtk_file_filter_add_mime_type(filter, type.c_str());
    gtk_file_chooser_add_filter(files, filter);
  }
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, _("All files"));
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(files, all);

  // The page waits for the answer; the window goes on meanwhile.
  g_signal_connect(native, "response", G_CALLBACK(OnChooserResponse), g_object_ref(request));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  return TRUE;
}

void Forget(gpointer data) { delete static_cast<Chooser*>(data); }

}  // namespace

void ChooseFilesOurselves(WebKitWebView* view) {
  auto* chooser = new Chooser;
  g_object_set_data_full(G_OBJECT(view), kStateKey, chooser, Forget);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // Windows the page opens share its content manager, and with it the script.
  if (webkit_user_content_manager_register_script_message_handler(content, kAcceptHandler) !=
      FALSE) {
    WebKitUserScript* script =
        webkit_user_script_new(kAcceptScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  const std::string signal = std::string("script-message-received::") + kAcceptHandler;
  // Each view hears its own pages' clicks (a message names the view it came from
  // only through its frame, so every view keeps the latest; a chooser opens right
  // after its click).
  g_signal_connect_object(content, signal.c_str(), G_CALLBACK(OnAcceptMessage), view,
                          static_cast<GConnectFlags>(0));
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(OnRunFileChooser), chooser);
}

}  // namespace browser::webkitgtk
