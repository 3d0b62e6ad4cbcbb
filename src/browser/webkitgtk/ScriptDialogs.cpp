#include "browser/webkitgtk/ScriptDialogs.h"

#include <string>

#include "OstrelConstants.h"

namespace browser::webkitgtk {
namespace {

constexpr const char* kLeaveQuestion = "This page asks you to confirm that you want to leave it.";

// The question, its dialog and the prompt's field while the dialog is open;
// the engine waits for the answer.
struct OpenQuestion {
  WebKitScriptDialog* question;
  GtkWidget* field = nullptr;
};

GtkWindow* WindowOf(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

void OnResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* open = static_cast<OpenQuestion*>(data);
  const bool accepted = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(open->question)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(open->question, accepted ? TRUE : FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Left unset, the page's prompt() gets null, as when cancelled.
      if (accepted)
        webkit_script_dialog_prompt_set_text(open->question,
                                             gtk_entry_get_text(GTK_ENTRY(open->field)));
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Also when the window goes with the dialog open: the page gets the answer
// "cancelled" and goes on.
void OnDestroy(GtkWidget*, gpointer data) {
  auto* open = static_cast<OpenQuestion*>(data);
  webkit_script_dialog_close(open->question);
  webkit_script_dialog_unref(open->question);
  delete open;
}

gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* question, gpointer) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(question);
  const char* message = webkit_script_dialog_get_message(question);
  std::string text = message != nullptr ? message : "";
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM && text.empty()) text = kLeaveQuestion;
  const bool isAlert = type == WEBKIT_SCRIPT_DIALOG_ALERT;
  GtkWidget* dialog = gtk_message_dialog_new(
      WindowOf(view),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      isAlert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(ostrel::kApplicationTitle).c_str());
  if (isAlert) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
  } else if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Stay on Page", GTK_RESPONSE_CANCEL, "_Leave Page",
                           GTK_RESPONSE_OK, nullptr);
  } else {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_OK",
                           GTK_RESPONSE_OK, nullptr);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  auto* open = new OpenQuestion{webkit_script_dialog_ref(question)};
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    open->field = gtk_entry_new();
    const char* proposed = webkit_script_dialog_prompt_get_default_text(question);
    gtk_entry_set_text(GTK_ENTRY(open->field), proposed != nullptr ? proposed : "");
    gtk_entry_set_activates_default(GTK_ENTRY(open->field), TRUE);
    gtk_container_add(
        GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))),
        open->field);
    gtk_widget_show(open->field);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), open);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), open);
  gtk_window_present(GTK_WINDOW(dialog));
  return TRUE;
}

}  // namespace

void AskScriptDialogsOurselves(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
}

}  // namespace browser::webkitgtk
