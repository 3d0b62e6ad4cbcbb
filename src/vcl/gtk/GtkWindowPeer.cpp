#include "vcl/gtk/GtkWindowPeer.h"

#include <gdk/gdkx.h>

#include "vcl/gtk/Pixbuf.h"

namespace vcl::gtk {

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
  // A single border: the window can be moved, minimized, maximized and closed,
  // but not resized by dragging. GTK's own "not resizable" would also forbid
  // maximizing, so tell the window manager the functions directly.
  GdkWindow* window = gtk_widget_get_window(widget);
  gdk_window_set_functions(window, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE |
                                                              GDK_FUNC_MAXIMIZE | GDK_FUNC_CLOSE));
  gdk_window_set_decorations(
      window, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU |
                                           GDK_DECOR_MINIMIZE | GDK_DECOR_MAXIMIZE));
}

void GtkWindowPeer::Show() {
  ApplyDesign();
  gtk_widget_show(window_);
}

TWindowState GtkWindowPeer::WindowState() const {
  GdkWindow* window = gtk_widget_get_window(window_);
  if (window == nullptr) return wsNormal;
  const GdkWindowState state = gdk_window_get_state(window);
  if ((state & GDK_WINDOW_STATE_ICONIFIED) != 0) return wsMinimized;
  if ((state & GDK_WINDOW_STATE_MAXIMIZED) != 0) return wsMaximized;
  return wsNormal;
}

void GtkWindowPeer::SetWindowState(TWindowState state) {
  GtkWindow* window = Window();
  switch (state) {
    case wsMaximized:
      gtk_window_deiconify(window);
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

void GtkWindowPeer::BringToFront() {
  GdkWindow* window = gtk_widget_get_window(window_);
  // Window managers refuse focus requests without a current user time.
  guint32 time = GDK_CURRENT_TIME;
  if (window != nullptr && GDK_IS_X11_WINDOW(window)) time = gdk_x11_get_server_time(window);
  gtk_window_present_with_time(Window(), time);
}

void GtkWindowPeer::FocusControl(TWinControl& control) { control.SetFocus(); }

void GtkWindowPeer::AddClientWidget(GtkWidget* widget) {
  if (!hasBaseChild_) {
    gtk_container_add(GTK_CONTAINER(overlay_), widget);
    hasBaseChild_ = true;
    return;
  }
  gtk_widget_set_halign(widget, GTK_ALIGN_FILL);
  gtk_widget_set_valign(widget, GTK_ALIGN_FILL);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), widget);
}

gboolean GtkWindowPeer::OnConfigure(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<GtkWindowPeer*>(data);
  const auto& configure = event->configure;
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
  if ((event->changed_mask & kSizeStates) != 0) self->form_.NotifyResize();
  return FALSE;
}

gboolean GtkWindowPeer::OnFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWindowPeer*>(data)->form_.NotifyFocusIn();
  return FALSE;
}

gboolean GtkWindowPeer::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  // The window manager's close goes the way of WM_CLOSE; the form decides.
  auto* self = static_cast<GtkWindowPeer*>(data);
  vcl::RaiseEvent([self] { self->form_.Perform(WM_CLOSE, 0, 0); });
  return TRUE;
}

}  // namespace vcl::gtk

std::unique_ptr<vcl::backend::WindowPeer> vcl::backend::CreateWindowPeer(TForm& form) {
  return std::make_unique<gtk::GtkWindowPeer>(form);
}
