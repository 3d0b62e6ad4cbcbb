// The GTK window of a form. Other layers' GTK backends (the browser control,
// drops) reach the native widgets through this header.
//
// On this backend a HWND is the GtkWidget* of the window it names.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>

#include "vcl/Backend.h"
#include "vcl/gtk/FirstFrame.h"

namespace vcl::gtk {

inline HWND ToHandle(GtkWidget* widget) { return reinterpret_cast<HWND>(widget); }
inline GtkWidget* ToWidget(HWND handle) { return reinterpret_cast<GtkWidget*>(handle); }

class GtkWindowPeer final : public backend::WindowPeer {
 public:
  explicit GtkWindowPeer(TForm& form);
  ~GtkWindowPeer() override;

  HWND Handle() override { return ToHandle(window_); }
  // The icon of windows without one of their own (dialogs): handed to the
  // toolkit once a window has drawn its first frame. Embedded pictures live as
  // long as the program.
  static void SetDefaultIcon(TResourceBytes png);
  void Show() override;
  TWindowState WindowState() const override;
  void SetWindowState(TWindowState state) override;
  void Restore() override;
  void BringToFront(const std::string& activationToken) override;
  void FocusControl(TWinControl& control) override;

  GtkWindow* Window() const { return GTK_WINDOW(window_); }
  TForm& Form() const { return form_; }
  // Places a control's widget over the client area, above those added before.
  void AddClientWidget(GtkWidget* widget);
  // `changed` runs whenever one of the client widgets is shown or hidden (the
  // picture beneath tells assistive technologies whether it is in view);
  // nullptr stops it.
  void WatchClientWidgets(std::function<void()> changed) {
    clientWidgetsChanged_ = std::move(changed);
  }
  // A client widget shown with nothing in it yet (the page's view before its
  // first page) is told to the watcher as such: the picture beneath goes on
  // saying what the window waits for. `empty` false once it has something.
  void SetClientWidgetEmpty(GtkWidget* widget, bool empty);
  static bool ClientWidgetEmpty(GtkWidget* widget);

 private:
  static gboolean OnConfigure(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean OnSettled(gpointer self);
  static gboolean OnHoldMinimumDue(gpointer self);
  static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static void OnRealize(GtkWidget*, gpointer self);
  static void OnClientVisibility(GObject*, GParamSpec*, gpointer self);
  static void OnScreenChanged(GdkScreen*, gpointer self);
  static GdkFilterReturn OnRootEvent(GdkXEvent*, GdkEvent*, gpointer self);
  static void WorkAreaChanged(GtkWindowPeer* self);
  // Follows changes of the work area (X11) from the window's first frame on.
  void WatchWorkArea();
  void ApplyDesign();
  // What can wait until the window's first frame is on the screen: its icons,
  // and the accessibility bus's question.
  void FinishAfterFirstFrame();
  // Whether the window manager's state says maximized, and whether the frame,
  // as placed now, covers the work area of its monitor.
  bool FlaggedMaximized() const;
  bool CoversWorkArea() const;
  // Called at each change of size, position or state: the check runs once the
  // window manager has left the window alone for a moment.
  void AwaitSettling();
  // Counts a settled check that found the window not maximized; whether the
  // form should still be asked to maximize it.
  bool CountLook();
  // The window is as it should be: the next requests to maximize it start a
  // new count.
  void ForgetLooks();
  // Keeps the window's minimum size at the maximized size its monitor's work
  // area allows, so that no restore shows a smaller frame. `settled`: the
  // window manager has left the window alone for a moment, so a maximized
  // window's size tells what its decorations take.
  void HoldMinimumAtWorkArea(bool settled = false);
  // The same, once the frame that a change of the window's size or state asks
  // for is drawn, and once for a burst of changes: it asks the X server for
  // the work area and the frame, a round trip each.
  void HoldMinimumAfterFrame();
  // The form asked for a normal window: no minimum until it asks for a
  // maximized one again.
  void DropMinimum();
  // Takes the minimum off the window, to be set again at the next change.
  void ClearMinimumHints();

  TForm& form_;
  GtkWidget* window_;
  GtkWidget* overlay_;
  bool hasBaseChild_ = false;
  bool designApplied_ = false;
  std::unique_ptr<AfterFirstFrame> firstFrame_;
  bool shown_ = false;
  // The state asked for before the first showing, which that showing takes.
  TWindowState initialState_ = wsNormal;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
  guint settleSource_ = 0;
  guint holdMinimumSource_ = 0;
  // The settled window is flagged maximized but does not cover its work area.
  bool maximizedShort_ = false;
  // Settled checks in a row that found the window not maximized, those of
  // them that found it as the check before, and what that one found.
  int looks_ = 0;
  int unchangedLooks_ = 0;
  GdkRectangle lastLookFrame_{};
  GdkWindowState lastLookState_{};
  std::function<void()> clientWidgetsChanged_;
  // What decorations and panels take from the work area when maximized.
  std::optional<GdkRectangle> chrome_;
  // The work area `chrome_` was learnt over.
  GdkRectangle chromeArea_{};
  int minWidth_ = 0;
  int minHeight_ = 0;
  bool holdMinimum_ = true;
  bool rootFiltered_ = false;
};

}  // namespace vcl::gtk
