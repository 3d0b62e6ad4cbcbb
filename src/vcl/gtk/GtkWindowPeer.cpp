#include "vcl/gtk/GtkWindowPeer.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "os/gtk/CopyQueueGtk.h"
#include "vcl/gtk/AccessibilityBus.h"
#include "vcl/gtk/CloseQuestions.h"
#include "vcl/gtk/Pixbuf.h"

namespace vcl::gtk {
namespace {

// How long the window manager must leave the window alone before its size
// counts as settled: longer than the gap between the steps of a drag, short
// enough that a drag it must undo ends within half a second.
constexpr guint kSettleMs = 120;
// Looks in a row that found the window as the look before left it, still
// not maximized, after which a window manager that ignores the request is
// left alone rather than asked forever.
constexpr int kMaxUnchangedLooks = 6;
// Looks in a row without the window maximized after which the window is left
// alone whatever changes: a window manager that answers every request with a
// size of its own (a tiling one) is not asked forever either.
constexpr int kMaxLooks = 40;
// How far the minimum size stays below the maximized size: window managers
// (mutter) refuse to maximize a window whose minimum is as large as that.
constexpr int kMinimumSlack = 1;
// On a client widget that has nothing to show yet.
constexpr const char* kEmptyClientKey = "ostrel-client-empty";
// The latest the icons are set and the accessibility bus is asked when the
// window shows no frame (shown minimized, or never mapped).
constexpr unsigned kAfterFirstFrameLatestMs = 1000;
// See GtkWindowPeer::SetDefaultIcon.
TResourceBytes defaultIcon{};

// The X server time of the user's action that an X11 startup id ends with
// ("<anything>_TIME<milliseconds>"), when it has one.
std::optional<guint32> StartupIdTime(const std::string& startupId) {
  const auto at = startupId.rfind("_TIME");
  if (at == std::string::npos) return std::nullopt;
  const std::string digits = startupId.substr(at + 5);
  if (digits.empty() || digits.size() > 10 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const unsigned long long time = std::stoull(digits);
  if (time == 0 || time > UINT32_MAX) return std::nullopt;
  return static_cast<guint32>(time);
}

}  // namespace

GtkWindowPeer::GtkWindowPeer(TForm& form)
    : form_(form), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), overlay_(gtk_overlay_new()) {
  g_object_ref_sink(window_);
  gtk_container_add(GTK_CONTAINER(window_), overlay_);
  gtk_widget_show(overlay_);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(OnFocusIn), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "realize", G_CALLBACK(OnRealize), this);
  GdkScreen* screen = gtk_widget_get_screen(window_);
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(OnScreenChanged), this);
  g_signal_connect(screen, "size-changed", G_CALLBACK(OnScreenChanged), this);
}

void GtkWindowPeer::WatchWorkArea() {
  if (rootFiltered_) return;
  GdkWindow* root = gdk_screen_get_root_window(gtk_widget_get_screen(window_));
  if (!GDK_IS_X11_WINDOW(root)) return;
  // GDK asks the X server for the name of each property of the root that
  // changes from now on, once per name: a burst of round trips the window
  // manager sets off as it maps the window, and that waits for its first frame.
  gdk_window_set_events(
      root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(root, OnRootEvent, this);
  rootFiltered_ = true;
}

GtkWindowPeer::~GtkWindowPeer() {
  if (settleSource_ != 0) g_source_remove(settleSource_);
  if (holdMinimumSource_ != 0) g_source_remove(holdMinimumSource_);
  // Widgets that outlive the window (their control still holds them) no longer
  // report to it.
  gtk_container_forall(
      GTK_CONTAINER(overlay_),
      [](GtkWidget* child, gpointer self) { g_signal_handlers_disconnect_by_data(child, self); },
      this);
  g_signal_handlers_disconnect_by_data(window_, this);
  GdkScreen* screen = gtk_widget_get_screen(window_);
  g_signal_handlers_disconnect_by_data(screen, this);
  if (rootFiltered_)
    gdk_window_remove_filter(gdk_screen_get_root_window(screen), OnRootEvent, this);
  gtk_widget_destroy(window_);
  g_object_unref(window_);
}

void GtkWindowPeer::ApplyDesign() {
  if (designApplied_) return;
  designApplied_ = true;
  GtkWindow* window = Window();
  gtk_window_set_title(window, form_.Caption.c_str());
  gtk_window_set_default_size(window, form_.ClientWidth, form_.ClientHeight);
  if (form_.Position == poDesktopCenter || form_.Position == poScreenCenter)
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // Before the map: a window manager that finds no icon when it takes the
  // window looks for one of its own, and that holds the window's first frame.
  if (form_.Icon.data != nullptr) {
    if (GdkPixbuf* icon = PixbufFromPng(form_.Icon)) {
      gtk_window_set_icon(window, icon);
      g_object_unref(icon);
    }
  }
  const unsigned color = form_.Color;
  GdkRGBA background{(color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                     ((color >> 16) & 0xFF) / 255.0, 1.0};
  GtkCssProvider* css = gtk_css_provider_new();
  gchar* colour = gdk_rgba_to_string(&background);
  gchar* rule = g_strdup_printf("window { background-color: %s; }", colour);
  g_free(colour);
  gtk_css_provider_load_from_data(css, rule, -1, nullptr);
  g_free(rule);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

void GtkWindowPeer::OnRealize(GtkWidget* widget, gpointer data) {
  auto* self = static_cast<GtkWindowPeer*>(data);
  if (self->form_.BorderStyle != bsSingle) return;
  // A single border: no resize handles, and the window undoes what the window
  // manager resizes (see OnSettled). The functions still list "resize": window
  // managers such as Openbox refuse to maximize a window that may not be resized.
  GdkWindow* window = gtk_widget_get_window(widget);
  gdk_window_set_functions(
      window, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_RESIZE | GDK_FUNC_MINIMIZE |
                                         GDK_FUNC_MAXIMIZE | GDK_FUNC_CLOSE));
  gdk_window_set_decorations(
      window, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU |
                                           GDK_DECOR_MINIMIZE | GDK_DECOR_MAXIMIZE));
}

void GtkWindowPeer::Show() {
  ApplyDesign();
  if (!shown_) {
    // The first size notification comes before the window is mapped, with the
    // design size: what the form's handler decides about the window's state
    // then (a maximize) is part of the map request, so the window manager
    // never draws a frame at the design size.
    lastWidth_ = form_.ClientWidth;
    lastHeight_ = form_.ClientHeight;
    form_.NotifyResize();
    shown_ = true;
  }
  if (!firstFrame_) {
    firstFrame_ = std::make_unique<AfterFirstFrame>(window_, kAfterFirstFrameLatestMs,
                                                    [this] { FinishAfterFirstFrame(); });
  }
  gtk_widget_show(window_);
}

void GtkWindowPeer::SetDefaultIcon(TResourceBytes png) { defaultIcon = png; }

void GtkWindowPeer::FinishAfterFirstFrame() {
  if (const TResourceBytes pending = std::exchange(defaultIcon, {}); pending.data != nullptr) {
    if (GdkPixbuf* icon = PixbufFromPng(pending)) {
      GList* icons = g_list_append(nullptr, icon);
      gtk_window_set_default_icon_list(icons);
      g_list_free(icons);
      g_object_unref(icon);
    }
  }
  PutAccessibilityBusQuestion();
}

bool GtkWindowPeer::FlaggedMaximized() const {
  GdkWindow* window = gtk_widget_get_window(window_);
  return window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

bool GtkWindowPeer::CoversWorkArea() const {
  GdkWindow* window = gtk_widget_get_window(window_);
  if (window == nullptr) return false;
  GdkDisplay* display = gdk_window_get_display(window);
  // Only X11 tells clients the work area (a Wayland monitor's "work area" is the
  // whole monitor, which a maximized window beside a panel never covers); a
  // Wayland compositor keeps a maximized window at its maximized size itself.
  if (!GDK_IS_X11_DISPLAY(display)) return true;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, window);
  if (monitor == nullptr) return true;  // nowhere to measure against
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // The frame as the window manager placed it; some put the borders of a
  // maximized window off the screen, so it may be larger than the work area.
  GdkRectangle frame{};
  gdk_window_get_frame_extents(window, &frame);
  return frame.x <= area.x && frame.y <= area.y && frame.x + frame.width >= area.x + area.width &&
         frame.y + frame.height >= area.y + area.height;
}

TWindowState GtkWindowPeer::WindowState() const {
  if (!shown_) return initialState_;
  GdkWindow* window = gtk_widget_get_window(window_);
  if (window == nullptr) return wsNormal;
  const GdkWindowState state = gdk_window_get_state(window);
  if ((state & GDK_WINDOW_STATE_ICONIFIED) != 0) return wsMinimized;
  // Maximized is what the user sees: a window that the window manager still
  // flags as maximized after resizing it (KWin does after its resize gesture)
  // is normal once its size has settled short of the work area.
  if ((state & GDK_WINDOW_STATE_MAXIMIZED) != 0 && !maximizedShort_) return wsMaximized;
  return wsNormal;
}

void GtkWindowPeer::SetWindowState(TWindowState state) {
  GtkWindow* window = Window();
  if (!shown_) initialState_ = state;
  switch (state) {
    case wsMaximized:
      holdMinimum_ = true;
      gtk_window_deiconify(window);
      // A window manager ignores a maximize request for a window it takes for
      // maximized already, whatever its size: the flag goes first. It may
      // take it so without saying (xfwm4, after its resize gesture, keeps the
      // window at the maximized size without the state and ignores the
      // request): once a request went unanswered, the flag goes first too.
      if (shown_ && (FlaggedMaximized() || looks_ > 1)) gtk_window_unmaximize(window);
      gtk_window_maximize(window);
      break;
    case wsMinimized:
      gtk_window_iconify(window);
      break;
    case wsNormal:
      // The form wants the window smaller than its work area.
      DropMinimum();
      gtk_window_deiconify(window);
      gtk_window_unmaximize(window);
      break;
  }
}

void GtkWindowPeer::Restore() {
  if (WindowState() == wsMinimized)
    gtk_window_deiconify(Window());
  else {
    DropMinimum();
    gtk_window_unmaximize(Window());
  }
}

void GtkWindowPeer::BringToFront(const std::string& activationToken) {
  GdkWindow* window = gtk_widget_get_window(window_);
  const bool x11 = window != nullptr && GDK_IS_X11_WINDOW(window);
  guint32 time = GDK_CURRENT_TIME;
  if (!activationToken.empty()) {
    // On X11 this marks the window with the start's id and user time and ends
    // the start's notification; on Wayland the present below hands the token
    // to the compositor's activation, without which the focus stays where it is.
    gtk_window_set_startup_id(Window(), activationToken.c_str());
    if (x11) time = StartupIdTime(activationToken).value_or(GDK_CURRENT_TIME);
  }
  // Window managers refuse focus requests without a current user time; with no
  // user action to date the request by, it is dated now.
  if (x11 && time == GDK_CURRENT_TIME) time = gdk_x11_get_server_time(window);
  gtk_window_present_with_time(Window(), time);
}

void GtkWindowPeer::FocusControl(TWinControl& control) { control.SetFocus(); }

void GtkWindowPeer::AddClientWidget(GtkWidget* widget) {
  g_signal_connect(widget, "notify::visible", G_CALLBACK(OnClientVisibility), this);
  if (!hasBaseChild_) {
    gtk_container_add(GTK_CONTAINER(overlay_), widget);
    hasBaseChild_ = true;
  } else {
    gtk_widget_set_halign(widget, GTK_ALIGN_FILL);
    gtk_widget_set_valign(widget, GTK_ALIGN_FILL);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), widget);
  }
  if (clientWidgetsChanged_) clientWidgetsChanged_();
}

void GtkWindowPeer::SetClientWidgetEmpty(GtkWidget* widget, bool empty) {
  if (ClientWidgetEmpty(widget) == empty) return;
  g_object_set_data(G_OBJECT(widget), kEmptyClientKey, empty ? GINT_TO_POINTER(1) : nullptr);
  if (clientWidgetsChanged_) clientWidgetsChanged_();
}

bool GtkWindowPeer::ClientWidgetEmpty(GtkWidget* widget) {
  return g_object_get_data(G_OBJECT(widget), kEmptyClientKey) != nullptr;
}

void GtkWindowPeer::OnClientVisibility(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkWindowPeer*>(data);
  if (self->clientWidgetsChanged_) self->clientWidgetsChanged_();
}

void GtkWindowPeer::AwaitSettling() {
  maximizedShort_ = false;
  if (settleSource_ != 0) g_source_remove(settleSource_);
  settleSource_ = g_timeout_add(kSettleMs, OnSettled, this);
}

gboolean GtkWindowPeer::OnSettled(gpointer data) {
  auto* self = static_cast<GtkWindowPeer*>(data);
  self->settleSource_ = 0;
  GdkWindow* window = gtk_widget_get_window(self->window_);
  if (window == nullptr || !gdk_window_is_visible(window)) return G_SOURCE_REMOVE;
  if (self->form_.BorderStyle == bsSingle) self->HoldMinimumAtWorkArea(true);
  constexpr auto kOwnSize =
      static_cast<GdkWindowState>(GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_FULLSCREEN);
  // Covering the work area is not enough: a window manager may restore the
  // window to a size as large as that (its minimum), and without the
  // maximized state it is a restore like any other.
  if (self->form_.BorderStyle != bsSingle || (gdk_window_get_state(window) & kOwnSize) != 0 ||
      (self->FlaggedMaximized() && self->CoversWorkArea())) {
    self->ForgetLooks();
    return G_SOURCE_REMOVE;
  }
  if (!self->CountLook()) return G_SOURCE_REMOVE;
  // The window manager has finished with a size that a window with a single
  // border must not keep: tell the form the size as it settled, even when no
  // size notification came at the end of the drag (none does under KWin).
  self->maximizedShort_ = self->FlaggedMaximized();
  // A resize of the window manager's that stopped at the minimum and left the
  // window flagged maximized (KWin's gesture): the minimum goes while the form
  // maximizes the window again, and comes back with the maximized size.
  if (self->maximizedShort_ && self->minWidth_ > 0 &&
      gdk_window_get_width(window) == self->minWidth_ &&
      gdk_window_get_height(window) == self->minHeight_)
    self->ClearMinimumHints();
  self->form_.NotifyResize();
  // Looked at again even when nothing changes, for as long as the window is
  // not flagged maximized: a window manager may ignore the request without a
  // word, because it takes the window for maximized already or because it is
  // still in the middle of its own resize.
  if (self->settleSource_ == 0) self->settleSource_ = g_timeout_add(kSettleMs * 2, OnSettled, self);
  return G_SOURCE_REMOVE;
}

bool GtkWindowPeer::CountLook() {
  GdkWindow* window = gtk_widget_get_window(window_);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(window, &frame);
  const GdkWindowState state = gdk_window_get_state(window);
  // A look that finds the window other than the last one left it: the window
  // manager is still at work on it (a user's slow drag), so the requests it
  // ignored meanwhile do not count against the next ones.
  const bool unchanged = looks_ > 0 && state == lastLookState_ && frame.x == lastLookFrame_.x &&
                         frame.y == lastLookFrame_.y && frame.width == lastLookFrame_.width &&
                         frame.height == lastLookFrame_.height;
  unchangedLooks_ = unchanged ? unchangedLooks_ + 1 : 0;
  lastLookFrame_ = frame;
  lastLookState_ = state;
  return ++looks_ <= kMaxLooks && unchangedLooks_ < kMaxUnchangedLooks;
}

void GtkWindowPeer::ForgetLooks() {
  looks_ = 0;
  unchangedLooks_ = 0;
}

void GtkWindowPeer::HoldMinimumAtWorkArea(bool settled) {
  GdkWindow* window = gtk_widget_get_window(window_);
  if (window == nullptr || !holdMinimum_) return;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(window), window);
  if (monitor == nullptr) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  GdkRectangle screen{};
  gdk_monitor_get_geometry(monitor, &screen);
  const int width = gdk_window_get_width(window);
  const int height = gdk_window_get_height(window);
  // What the window manager's decorations (and, on Wayland, the panels) take
  // from the work area is known once the window has been seen maximized over
  // it. The state may come before the size: for one work area, the largest
  // maximized width and height seen are the ones. When the work area changes, the window
  // still has the size of the old one for a while: learnt again only once the
  // window manager has left it alone.
  const bool fullscreen = (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (FlaggedMaximized() && !fullscreen && CoversWorkArea()) {
    const GdkRectangle seen{0, 0, std::max(0, area.width - width),
                            std::max(0, area.height - height)};
    const bool sameArea =
        chrome_ && chromeArea_.width == area.width && chromeArea_.height == area.height;
    if (sameArea) {
      chrome_->width = std::min(chrome_->width, seen.width);
      chrome_->height = std::min(chrome_->height, seen.height);
    } else if (!chrome_ || settled) {
      chrome_ = seen;
      chromeArea_ = area;
    }
  }
  if (!chrome_) return;
  // A window manager that restores the window (an unmaximize, a double-click
  // on the title bar, a deiconify) cannot make it smaller than its work area:
  // it comes back at the maximized size until the form maximizes it again.
  // Never more than the monitor holds, however small it is.
  const int minWidth =
      std::clamp(area.width - chrome_->width - kMinimumSlack, 1, std::max(1, screen.width));
  const int minHeight =
      std::clamp(area.height - chrome_->height - kMinimumSlack, 1, std::max(1, screen.height));
  if (minWidth == minWidth_ && minHeight == minHeight_) return;
  minWidth_ = minWidth;
  minHeight_ = minHeight;
  GdkGeometry geometry{};
  geometry.min_width = minWidth;
  geometry.min_height = minHeight;
  gtk_window_set_geometry_hints(Window(), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  // GTK hands its hints to the window manager at its next layout; a restore
  // may come sooner.
  gdk_window_set_geometry_hints(window, &geometry, GDK_HINT_MIN_SIZE);
}

void GtkWindowPeer::HoldMinimumAfterFrame() {
  if (form_.BorderStyle != bsSingle || holdMinimumSource_ != 0) return;
  // Right after GTK's redraw: the window's first frame, above all, does not
  // wait for the X server to answer a dozen questions about the work area
  // while it is busy elsewhere; and before anything of lower priority, which a
  // loading page keeps busy, since a restore may follow the change closely.
  holdMinimumSource_ = g_idle_add_full(GDK_PRIORITY_REDRAW + 1, OnHoldMinimumDue, this, nullptr);
}

gboolean GtkWindowPeer::OnHoldMinimumDue(gpointer data) {
  auto* self = static_cast<GtkWindowPeer*>(data);
  self->holdMinimumSource_ = 0;
  self->WatchWorkArea();
  self->HoldMinimumAtWorkArea();
  return G_SOURCE_REMOVE;
}

void GtkWindowPeer::DropMinimum() {
  holdMinimum_ = false;
  ClearMinimumHints();
}

void GtkWindowPeer::ClearMinimumHints() {
  if (minWidth_ == 0 && minHeight_ == 0) return;
  minWidth_ = 0;
  minHeight_ = 0;
  GdkGeometry geometry{};
  gtk_window_set_geometry_hints(Window(), nullptr, &geometry, static_cast<GdkWindowHints>(0));
  if (GdkWindow* window = gtk_widget_get_window(window_))
    gdk_window_set_geometry_hints(window, &geometry, static_cast<GdkWindowHints>(0));
}

void GtkWindowPeer::OnScreenChanged(GdkScreen*, gpointer data) {
  // A new monitor layout: the minimum follows the work area the window has now.
  WorkAreaChanged(static_cast<GtkWindowPeer*>(data));
}

void GtkWindowPeer::WorkAreaChanged(GtkWindowPeer* self) {
  // At once, with the decorations as they were: a minimum larger than the new
  // work area would keep some window managers from maximizing the window
  // over it. The settled check learns them again and maximizes it again.
  if (self->form_.BorderStyle == bsSingle) self->HoldMinimumAtWorkArea();
  self->AwaitSettling();
}

GdkFilterReturn GtkWindowPeer::OnRootEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkWindowPeer*>(data);
  const auto* event = static_cast<const XEvent*>(native);
  if (event->type != PropertyNotify) return GDK_FILTER_CONTINUE;
  GdkDisplay* display = gtk_widget_get_display(self->window_);
  // Panels coming and going change the work area without any change of
  // monitors: the window manager says so on the root window.
  if (event->xproperty.atom == gdk_x11_get_xatom_by_name_for_display(display, "_NET_WORKAREA") ||
      event->xproperty.atom == gdk_x11_get_xatom_by_name_for_display(display, "_GTK_WORKAREAS_D0"))
    WorkAreaChanged(self);
  return GDK_FILTER_CONTINUE;
}

gboolean GtkWindowPeer::OnConfigure(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<GtkWindowPeer*>(data);
  const auto& configure = event->configure;
  self->AwaitSettling();
  // Before the window is settled: a restore may follow the maximize closely.
  self->HoldMinimumAfterFrame();
  if (configure.width != self->lastWidth_ || configure.height != self->lastHeight_) {
    self->lastWidth_ = configure.width;
    self->lastHeight_ = configure.height;
    self->form_.NotifyResize();
  }
  return FALSE;
}

gboolean GtkWindowPeer::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkWindowPeer*>(data);
  constexpr auto kSizeStates = static_cast<GdkWindowState>(
      GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
  if ((event->changed_mask & kSizeStates) == 0) return FALSE;
  self->AwaitSettling();
  self->HoldMinimumAfterFrame();
  self->form_.NotifyResize();
  return FALSE;
}

gboolean GtkWindowPeer::OnFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWindowPeer*>(data)->form_.NotifyFocusIn();
  return FALSE;
}

gboolean GtkWindowPeer::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  // The window manager's close goes the way of WM_CLOSE; the form decides.
  auto* self = static_cast<GtkWindowPeer*>(data);
  // Copies still running are stopped, whole, before the window may go; or it stays.
  if (!os::gtk::MayCloseDuringCopies(self->Window())) return TRUE;
  if (!CloseQuestionsAllow(self->Window())) return TRUE;
  vcl::RaiseEvent([self] { self->form_.Perform(WM_CLOSE, 0, 0); });
  return TRUE;
}

}  // namespace vcl::gtk

std::unique_ptr<vcl::backend::WindowPeer> vcl::backend::CreateWindowPeer(TForm& form) {
  return std::make_unique<gtk::GtkWindowPeer>(form);
}
