// Windows that pages open (window.open, target=_blank, the context menu's
// "Open Link in New Window"). Each is a plain window of the launcher holding a
// web view related to the one that asked, so that window.opener and scripts
// that write into the new window work, with the main window's browser keys,
// find bar, zoom, script dialogs, download bar, hung-page question and file
// chooser. A download it started goes on when it closes, in the main window's
// bar. It has no drop target, no part in the
// single-instance hand-over and no size rule; a script may close it, which
// closes it alone. Addresses of other hosts than the local web application open
// in the desktop's web browser instead, and other schemes nowhere
// (NewWindowTarget).
//
// A page gets one window (or one hand-over to the desktop) per user gesture,
// as browsers allow: a click opening a burst of windows opens the first, a
// script with no gesture behind it none.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <vector>

namespace browser::webkitgtk {

class PopupWindows {
 public:
  // `main` is the main window's view, which takes over what a closing window
  // still shows of running downloads. `announce` tells the program of an
  // address about to open and returns true when the navigation is to go on, as
  // for the main view.
  PopupWindows(WebKitWebView* main, std::function<bool(const char* uri)> announce);
  // Closes the windows still open: they end with the view that opened them.
  ~PopupWindows();
  PopupWindows(const PopupWindows&) = delete;
  PopupWindows& operator=(const PopupWindows&) = delete;

  // Counts the user's clicks and key presses on `view` as gestures that may
  // open a window. The windows opened here are watched already.
  void WatchGestures(WebKitWebView* view);

  // The "create" signal's answer for a request from `from`: a new view (shown
  // once the engine says it is ready), or nullptr when nothing opens here.
  GtkWidget* Create(WebKitWebView* from, WebKitNavigationAction* action);
  // The policy for a navigation of any view: announced to the program, and
  // loaded only when it goes on and the engine can show the address.
  bool Announce(const char* uri) const;
  // The content manager of every window opened here, apart from the main
  // view's: the scripts of every page, and none of the main view's own styles.
  WebKitUserContentManager* ContentManager() const { return content_; }

 private:
  struct Popup;
  // Whether a request may open something now, spending the gesture.
  bool TakeGesture(WebKitNavigationAction* action);
  static gboolean OnInput(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                gpointer self);
  static gboolean OnWindowKey(GtkWidget*, GdkEventKey* key, gpointer popup);
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer popup);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                 gpointer popup);
  static void OnReadyToShow(WebKitWebView*, gpointer popup);
  static void OnClose(WebKitWebView*, gpointer popup);
  static void OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer popup);
  static void OnTitle(WebKitWebView*, GParamSpec*, gpointer popup);
  static void OnDestroy(GtkWidget*, gpointer popup);

  WebKitWebView* main_;  // weak: it outlives the windows
  std::function<bool(const char*)> announce_;
  WebKitUserContentManager* content_;
  std::vector<Popup*> popups_;
  // Gestures seen, and the one that last opened something: each opens once.
  unsigned gestures_ = 0;
  unsigned gestureSpent_ = 0;
  guint32 lastGestureTime_ = 0;
  // The gesture that opened the context menu, whose items may open a window.
  unsigned menuGesture_ = ~0U;
};

}  // namespace browser::webkitgtk
