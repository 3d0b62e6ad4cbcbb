// The browser's own keys and mouse buttons over the view: reload, print, find,
// zoom, and undo and redo in the focused field from the keyboard, zoom from Control and the wheel,
// back and forward from the mouse's side buttons.
//
// The page comes first with a key, as in a browser: the main window offers a
// key through TranslateAccelerator once the view has it, and the key acts only
// when the engine hands it back as one the page left unhandled (the page did
// not call preventDefault). A key never offered never acts, so the keys the
// main window keeps from the accelerators stay the page's.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>

#include "browser/webkitgtk/BrowserKeys.h"
#include "browser/webkitgtk/FindBar.h"
#include "browser/webkitgtk/Zoom.h"
#include "win/WinTypes.h"

namespace browser::webkitgtk {

class Accelerators {
 public:
  // `goBack` is the control's own step back (it knows about error pages).
  Accelerators(WebKitWebView* view, FindBar& findBar, ZoomStore zoomStore,
               std::function<void()> goBack);
  ~Accelerators();
  Accelerators(const Accelerators&) = delete;
  Accelerators& operator=(const Accelerators&) = delete;

  // The key press `msg` stands for is the browser's if the page leaves it;
  // false when it is no browser key.
  bool Offer(const MSG& msg);
  // The same for a key press `virtualKey` names, where no MSG is at hand (the
  // windows pages open).
  bool OfferKey(const GdkEventKey& key, WPARAM virtualKey);

  // Whether the page has had `key` already. The engine hands a key the page
  // left back to whatever has the focus by then: a find bar opened meanwhile
  // must not take what was typed into the page before it opened.
  bool PageHadKey(const GdkEventKey& key) const;

 private:
  struct KeyStamp {
    guint32 time;
    guint16 keycode;
    bool operator==(const KeyStamp&) const = default;
  };
  struct OfferedKey {
    KeyStamp stamp;
    BrowserKey key;
  };

  static gboolean OnKeyToPage(GtkWidget*, GdkEventKey* key, gpointer self);
  static gboolean OnKeyLeftByPage(GtkWidget*, GdkEventKey* key, gpointer self);
  static gboolean OnScroll(GtkWidget*, GdkEventScroll* scroll, gpointer self);
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* button, gpointer self);
  static gboolean OnPrintDue(gpointer self);
  void Run(BrowserKey key);
  void SetZoom(int percent);

  WebKitWebView* view_;
  FindBar& findBar_;
  ZoomStore zoomStore_;
  std::function<void()> goBack_;
  int zoomPercent_;
  // Wheel movement with Control not yet a whole step (smooth scrolling).
  double zoomWheel_ = 0;
  // Keys offered whose answer from the page is still to come.
  std::deque<OfferedKey> offered_;
  // The latest keys the view passed to the page.
  std::deque<KeyStamp> toPage_;
  guint printSource_ = 0;
};

}  // namespace browser::webkitgtk
