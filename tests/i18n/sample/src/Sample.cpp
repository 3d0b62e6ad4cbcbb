// Call sites the translation check must flag (marked FLAGGED) and must let be.
// Not compiled: read by check-translations.py --self-test.
#include "text/Translate.h"

constexpr const char* kQuestion = "Close the window?";  // FLAGGED
// A constant's initialiser cannot call a run-time translation, so by gettext's convention N_ only
// marks the text for the translators. The check has to accept that mark as it accepts _().
constexpr const char* kOtherQuestion = N_("Close the other window?");
constexpr const char* kStateKey = "ostrel-hung-page";

void Shown(GtkWidget* dialog, GtkWidget* label, HWND window, HMENU menu) {
  gtk_label_set_text(GTK_LABEL(label), "Stopping");  // FLAGGED
  gtk_label_set_text(GTK_LABEL(label), _("Stopping"));
  gtk_label_set_text(GTK_LABEL(label), text.c_str());
  // One bare label is enough to flag the call, though its first label goes through _().
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Wait"), 1, "_Reload", 2, nullptr);  // FLAGGED
  // A lone "%s" holds no words and its argument is translated, so the call must pass.
  gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                         _("A question"));
  // Joining two values with "%s %s" fixes their order in the code, where no translation can change
  // it. That is flagged although the literal has no letters.
  gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                         "%s %s", origin, wants);  // FLAGGED
  gtk_window_set_title(GTK_WINDOW(dialog), uri.empty() ? "about:blank" : uri.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Downloads");  // FLAGGED
  gtk_file_chooser_native_new(multiple ? _("Open Files") : _("Open File"), nullptr,
                              GTK_FILE_CHOOSER_ACTION_OPEN, _("_Open"), _("_Cancel"));
  gtk_widget_set_name(label, "ostrel-copy-bar");
  gtk_entry_set_icon_from_icon_name(entry, GTK_ENTRY_ICON_PRIMARY, "edit-find-symbolic");
  g_warning("Cannot open %s: %s", uri.c_str(), error->message);
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), nullptr);
  // The whole sentence is one translatable text with named places, so a translation may put the
  // reason before the name.
  const std::string line =
      text::Format(_("{name} not saved: {reason}"), {{"name", name}, {"reason", reason}});
  // gtk_label_set_text(GTK_LABEL(label), "in a comment");
  ::SetWindowTextW(window, L"Close");  // FLAGGED
  ::SetWindowTextW(window, UiText(_("Close")).c_str());
  ::CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD, 0, 0, 1, 1, window, nullptr, nullptr,  // FLAGGED
                    nullptr);
  ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, window, nullptr, nullptr, nullptr);
  ::MessageBoxW(window, L"Files are still being copied.", title, MB_OK);  // FLAGGED
  ::AppendMenuW(menu, MF_STRING, 1, Wide(_("Back")).c_str());
  ::GetProcAddress(module, "TaskDialogIndirect");
  const TASKDIALOG_BUTTON buttons[] = {{1, L"&Keep copying"}, {2, stop.c_str()}};  // FLAGGED
  config.pszMainInstruction = L"Stop copying?";  // FLAGGED
  config.pszContent = detail.c_str();
  // A sentence glued together with + is flagged for its bare pieces, even with a variable between
  // them.
  if (failed) throw Exception("The window " + name + " cannot be created");  // FLAGGED
  if (failed) throw Exception(_("The timer cannot be started"));
  // An empty text leaves nothing to translate.
  const Exception unknown("");
  atk_object_set_name(accessible, "Find in page");  // FLAGGED
}
