#include "vcl/gtk/GtkWindowPeer.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "os/gtk/CopyQueueGtk.h"
#include "vcl/gtk/CloseQuestions.h"
#include "vcl/gtk/Pixbuf.h"

namespace vcl::gtk {
namespace {

// How long the window manager must leave the window alone before its size
// counts as settled: longer than the gap between the steps of a drag, short
// enough that a drag it must undo ends within half a second.
constexpr guint kSettleMs = 120;
// Settled checks in a row after which a window manager that never lets the
// window cover its work area is left alone, rather than asked forever.
constexpr int kMaxShortSettles = 6;
// On a client widget that has nothing to show yet.
constexpr const char* kEmptyClientKey = "ostrel-client-empty";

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
}

GtkWindowPeer::~GtkWindowPeer() {
  if (settleSource_ != 0) g_source_remove(settleSource_);
  // Widgets that outlive the window (their control still holds them) no longer
  // report to it.
  gtk_container_forall(
      GTK_CONTAINER(overlay_),
      [](GtkWidget* child, gpointer self) { g_signal_handlers_disconnect_by_data(child, self); },
      this);
  g_signal_handlers_disconnect_by_data(window_, this);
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
  gtk_widget_show(window_);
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
      gtk_window_deiconify(window);
      // A window manager ignores a maximize request for a window it flags as
      // maximized already, whatever its size: the flag goes first.
      if (shown_ && FlaggedMaximized()) gtk_window_unmaximize(window);
      gtk_window_maximize(window);
      break;
    case wsMinimized:
      gtk_window_iconify(window);
      break;
    case wsNormal:
      gtk_window_deiconify(window);
      gtk_window_unmaximize(window);
      break;
  }
}

void GtkWindowPeer::Restore() {
  if (WindowState() == wsMinimized)
    gtk_window_deiconify(Window());
  else
    gtk_window_unmaximize(Window());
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
  constexpr auto kOwnSize =
      static_cast<GdkWindowState>(GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_FULLSCREEN);
  if (self->form_.BorderStyle != bsSingle || (gdk_window_get_state(window) & kOwnSize) != 0 ||
      self->CoversWorkArea()) {
    self->shortSettles_ = 0;
    return G_SOURCE_REMOVE;
  }
  if (++self->shortSettles_ > kMaxShortSettles) return G_SOURCE_REMOVE;
  // The window manager has finished with a size that a window with a single
  // border must not keep: tell the form the size as it settled, even when no
  // size notification came at the end of the drag (none does under KWin).
  self->maximizedShort_ = self->FlaggedMaximized();
  self->form_.NotifyResize();
  return G_SOURCE_REMOVE;
}

gboolean GtkWindowPeer::OnConfigure(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<GtkWindowPeer*>(data);
  const auto& configure = event->configure;
  self->AwaitSettling();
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
