// The page's alert, confirm, prompt and leave-page questions as the
// launcher's own dialogs, titled with its name rather than the page's
// address.
//
// A page cannot hold the user with them: from the third dialog in quick
// succession on, a check box offers to let the page show no more (until it
// loads another page), and a window being closed gets none but the leave-page
// question. Each dialog has a window group of its own, so that it never keeps
// the window manager's close from the window beneath it.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <vector>

namespace browser::webkitgtk {

class ScriptDialogs {
 public:
  explicit ScriptDialogs(WebKitWebView* view);
  // Open dialogs are cancelled: the page gets "cancelled" and goes on.
  ~ScriptDialogs();
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

  // The window is closing: open dialogs are cancelled, the leave-page question
  // excepted, and later ones are answered at once until StopClosing (or for
  // a few seconds, should the close be kept by something else).
  void StartClosing();
  void StopClosing();
  // Told true when the leave-page question shows, false when it is answered
  // (whichever way).
  void OnLeaveQuestion(std::function<void(bool shown)> listener) {
    leaveListener_ = std::move(listener);
  }

 private:
  struct Open;
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* question, gpointer self);
  static void OnResponse(GtkDialog* dialog, gint response, gpointer open);
  static void OnDestroy(GtkWidget*, gpointer open);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  bool Ask(WebKitScriptDialog* question);
  // Counts a dialog about to show; true when it comes in quick succession to
  // the ones before and offers to stop them.
  bool CountInSuccession();

  WebKitWebView* view_;
  std::vector<Open*> open_;
  bool Closing() const;
  gint64 closingSinceUs_ = 0;
  // The user chose to let this page show no more dialogs.
  bool silenced_ = false;
  gint64 lastClosedUs_ = 0;
  int inSuccession_ = 0;
  std::function<void(bool)> leaveListener_;
};

}  // namespace browser::webkitgtk
