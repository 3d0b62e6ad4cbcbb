#include "browser/webkitgtk/ScriptDialogs.h"

#include <algorithm>
#include <string>

#include "OstrelConstants.h"

namespace browser::webkitgtk {
namespace {

constexpr const char* kLeaveQuestion = "This page asks you to confirm that you want to leave it.";
constexpr const char* kSilenceLabel = "_Don't let this page show more dialogs";
// A dialog that opens within this time of the one before closing follows it
// in quick succession; the third such offers to stop them.
constexpr gint64 kSuccessionUs = 5 * G_USEC_PER_SEC;
constexpr int kSuccessionBeforeOffer = 2;
// A close that something else kept (a question the user answered "keep")
// leaves the page its dialogs again after this.
constexpr gint64 kClosingUs = 5 * G_USEC_PER_SEC;

GtkWindow* WindowOf(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// The answer of a dialog that does not show: "no" and "nothing", as when the
// user cancels.
void AnswerAtOnce(WebKitScriptDialog* question) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(question);
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(question, FALSE);
}

}  // namespace

// The question, its dialog and the prompt's field while the dialog is open;
// the engine waits for the answer.
struct ScriptDialogs::Open {
  ScriptDialogs* owner;
  WebKitScriptDialog* question;
  GtkWidget* dialog = nullptr;
  GtkWidget* field = nullptr;
  GtkWidget* silence = nullptr;
};

ScriptDialogs::ScriptDialogs(WebKitWebView* view) : view_(view) {
  g_signal_connect(view_, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
}

ScriptDialogs::~ScriptDialogs() {
  g_signal_handlers_disconnect_by_data(view_, this);
  leaveListener_ = nullptr;
  // Destroying a dialog removes it from the list (OnDestroy).
  while (!open_.empty()) gtk_widget_destroy(open_.back()->dialog);
}

void ScriptDialogs::StartClosing() {
  closingSinceUs_ = g_get_monotonic_time();
  std::vector<GtkWidget*> cancelled;
  for (Open* open : open_)
    if (webkit_script_dialog_get_dialog_type(open->question) !=
        WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
      cancelled.push_back(open->dialog);
  for (GtkWidget* dialog : cancelled) gtk_widget_destroy(dialog);
}

void ScriptDialogs::StopClosing() { closingSinceUs_ = 0; }

bool ScriptDialogs::Closing() const {
  return closingSinceUs_ != 0 && g_get_monotonic_time() - closingSinceUs_ < kClosingUs;
}

void ScriptDialogs::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Another page has its own say again.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<ScriptDialogs*>(data);
  self->silenced_ = false;
  self->inSuccession_ = 0;
}

bool ScriptDialogs::CountInSuccession() {
  const gint64 now = g_get_monotonic_time();
  const bool quick = !open_.empty() || (lastClosedUs_ != 0 && now - lastClosedUs_ < kSuccessionUs);
  inSuccession_ = quick ? inSuccession_ + 1 : 0;
  return inSuccession_ >= kSuccessionBeforeOffer;
}

gboolean ScriptDialogs::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* question,
                                       gpointer data) {
  auto* self = static_cast<ScriptDialogs*>(data);
  const bool leave =
      webkit_script_dialog_get_dialog_type(question) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  // The leave-page question always shows: it is the user's own close that
  // asks, once.
  if (!leave && (self->Closing() || self->silenced_)) {
    AnswerAtOnce(question);
    return TRUE;
  }
  return self->Ask(question) ? TRUE : FALSE;
}

bool ScriptDialogs::Ask(WebKitScriptDialog* question) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(question);
  const char* message = webkit_script_dialog_get_message(question);
  std::string text = message != nullptr ? message : "";
  const bool leave = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  if (leave && text.empty()) text = kLeaveQuestion;
  const bool offerSilence = !leave && CountInSuccession();
  const bool isAlert = type == WEBKIT_SCRIPT_DIALOG_ALERT;
  GtkWidget* dialog = gtk_message_dialog_new(
      WindowOf(view_),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      isAlert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", text.c_str());
  // Modal within its own group only: a grab in the window's group would keep
  // the window manager's close from reaching the window.
  GtkWindowGroup* group = gtk_window_group_new();
  gtk_window_group_add_window(group, GTK_WINDOW(dialog));
  g_object_unref(group);
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(ostrel::kApplicationTitle).c_str());
  if (isAlert) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
  } else if (leave) {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Stay on Page", GTK_RESPONSE_CANCEL, "_Leave Page",
                           GTK_RESPONSE_OK, nullptr);
  } else {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_OK",
                           GTK_RESPONSE_OK, nullptr);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  auto* open = new Open{this, webkit_script_dialog_ref(question), dialog};
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    open->field = gtk_entry_new();
    const char* proposed = webkit_script_dialog_prompt_get_default_text(question);
    gtk_entry_set_text(GTK_ENTRY(open->field), proposed != nullptr ? proposed : "");
    gtk_entry_set_activates_default(GTK_ENTRY(open->field), TRUE);
    gtk_container_add(GTK_CONTAINER(area), open->field);
    gtk_widget_show(open->field);
  }
  if (offerSilence) {
    open->silence = gtk_check_button_new_with_mnemonic(kSilenceLabel);
    gtk_container_add(GTK_CONTAINER(area), open->silence);
    gtk_widget_show(open->silence);
  }
  open_.push_back(open);
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), open);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), open);
  gtk_window_present(GTK_WINDOW(dialog));
  if (leave && leaveListener_) leaveListener_(true);
  return true;
}

void ScriptDialogs::OnResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* open = static_cast<Open*>(data);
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
  if (open->silence != nullptr &&
      gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(open->silence)) != FALSE)
    open->owner->silenced_ = true;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Also when the window goes with the dialog open: the page gets the answer
// "cancelled" and goes on.
void ScriptDialogs::OnDestroy(GtkWidget*, gpointer data) {
  auto* open = static_cast<Open*>(data);
  ScriptDialogs* self = open->owner;
  auto& list = self->open_;
  list.erase(std::remove(list.begin(), list.end(), open), list.end());
  self->lastClosedUs_ = g_get_monotonic_time();
  const bool leave = webkit_script_dialog_get_dialog_type(open->question) ==
                     WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  webkit_script_dialog_close(open->question);
  webkit_script_dialog_unref(open->question);
  delete open;
  if (leave && self->leaveListener_) self->leaveListener_(false);
}

}  // namespace browser::webkitgtk
