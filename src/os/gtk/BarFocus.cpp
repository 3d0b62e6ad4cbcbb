#include "os/gtk/BarFocus.h"

#include <vector>

namespace os::gtk {
namespace {

// On a bar: how it takes Escape (BarEscape + 1, so that no mark reads 0).
constexpr const char* kBarMark = "ostrel-keyboard-bar";
// On a window: where the focus was on the page when it left for a bar.
constexpr const char* kPageFocusKey = "ostrel-page-focus";

// The widget on the page that had the focus last; held weakly.
class PageFocus {
 public:
  PageFocus() = default;
  ~PageFocus() { Set(nullptr); }
  PageFocus(const PageFocus&) = delete;
  PageFocus& operator=(const PageFocus&) = delete;

  void Set(GtkWidget* widget) {
    if (widget_ != nullptr)
      g_object_remove_weak_pointer(G_OBJECT(widget_), reinterpret_cast<gpointer*>(&widget_));
    widget_ = widget;
    if (widget_ != nullptr)
      g_object_add_weak_pointer(G_OBJECT(widget_), reinterpret_cast<gpointer*>(&widget_));
  }
  GtkWidget* Get() const { return widget_; }

 private:
  GtkWidget* widget_ = nullptr;
};

bool IsBar(GtkWidget* widget) { return g_object_get_data(G_OBJECT(widget), kBarMark) != nullptr; }

BarEscape EscapeOf(GtkWidget* bar) {
  return static_cast<BarEscape>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(bar), kBarMark)) - 1);
}

// The bar `widget` lies in, or nullptr when it is on the page (or none).
GtkWidget* BarHolding(GtkWidget* widget) {
  for (; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
    if (IsBar(widget)) return widget;
  }
  return nullptr;
}

GtkWidget* OverlayOf(GtkWindow* window) {
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(window));
  return content != nullptr && GTK_IS_OVERLAY(content) ? content : nullptr;
}

std::vector<GtkWidget*> ChildrenOf(GtkWidget* container) {
  std::vector<GtkWidget*> children;
  if (!GTK_IS_CONTAINER(container)) return children;
  gtk_container_forall(
      GTK_CONTAINER(container),
      [](GtkWidget* child, gpointer list) {
        static_cast<std::vector<GtkWidget*>*>(list)->push_back(child);
      },
      &children);
  return children;
}

bool Focusable(GtkWidget* widget) {
  return gtk_widget_get_can_focus(widget) && gtk_widget_is_visible(widget) &&
         gtk_widget_is_sensitive(widget);
}

// The controls of `bar` the focus can go to, in their order in the bar.
void CollectControls(GtkWidget* widget, std::vector<GtkWidget*>& controls) {
  if (!gtk_widget_is_visible(widget)) return;
  if (Focusable(widget)) {
    controls.push_back(widget);
    return;
  }
  for (GtkWidget* child : ChildrenOf(widget)) CollectControls(child, controls);
}

std::vector<GtkWidget*> ControlsOf(GtkWidget* bar) {
  std::vector<GtkWidget*> controls;
  CollectControls(bar, controls);
  return controls;
}

// The bars of `window` shown with a control to go to, in the order they came.
std::vector<GtkWidget*> ShownBars(GtkWindow* window) {
  std::vector<GtkWidget*> bars;
  for (GtkWidget* child : ChildrenOf(OverlayOf(window))) {
    if (IsBar(child) && !ControlsOf(child).empty()) bars.push_back(child);
  }
  return bars;
}

PageFocus& PageFocusOf(GtkWindow* window) {
  auto* focus = static_cast<PageFocus*>(g_object_get_data(G_OBJECT(window), kPageFocusKey));
  if (focus != nullptr) return *focus;
  focus = new PageFocus;
  g_object_set_data_full(G_OBJECT(window), kPageFocusKey, focus,
                         [](gpointer data) { delete static_cast<PageFocus*>(data); });
  return *focus;
}

// The page gets the focus back where it had it (the engine then returns it to
// the element of the page that had it); else the first widget beside the bars
// that takes the focus, such as the page's view.
void FocusPage(GtkWindow* window) {
  GtkWidget* last = PageFocusOf(window).Get();
  if (last != nullptr && gtk_widget_get_toplevel(last) == GTK_WIDGET(window) &&
      BarHolding(last) == nullptr && Focusable(last)) {
    gtk_widget_grab_focus(last);
    return;
  }
  for (GtkWidget* child : ChildrenOf(OverlayOf(window))) {
    if (!IsBar(child) && Focusable(child)) {
      gtk_widget_grab_focus(child);
      return;
    }
  }
  gtk_window_set_focus(window, nullptr);
}

gboolean OnFocusLost(gpointer data) {
  auto* window = static_cast<GtkWindow*>(data);
  if (!gtk_widget_in_destruction(GTK_WIDGET(window)) && gtk_window_get_focus(window) == nullptr)
    FocusPage(window);
  return G_SOURCE_REMOVE;
}

// Before the window moves its focus from `previous` to `next`: where the page
// had it is kept, and a bar that loses it to nothing hands it back.
void OnSetFocus(GtkWindow* window, GtkWidget* next, gpointer) {
  GtkWidget* previous = gtk_window_get_focus(window);
  if (previous == next || previous == nullptr) return;
  const bool fromBar = BarHolding(previous) != nullptr;
  if (!fromBar && BarHolding(next) != nullptr) PageFocusOf(window).Set(previous);
  // After the window has taken its focus away: the hiding is still under way.
  if (fromBar && next == nullptr)
    g_idle_add_full(G_PRIORITY_DEFAULT, OnFocusLost, g_object_ref(window), g_object_unref);
}

void WatchFocus(GtkWindow* window) {
  constexpr const char* kWatchedKey = "ostrel-bar-focus-watched";
  if (g_object_get_data(G_OBJECT(window), kWatchedKey) != nullptr) return;
  g_object_set_data(G_OBJECT(window), kWatchedKey, GINT_TO_POINTER(1));
  g_signal_connect(window, "set-focus", G_CALLBACK(OnSetFocus), nullptr);
}

GtkWindow* WindowOf(GdkWindow* window) {
  if (window == nullptr) return nullptr;
  gpointer data = nullptr;
  gdk_window_get_user_data(window, &data);
  if (data == nullptr || !GTK_IS_WIDGET(data)) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(data));
  return GTK_IS_WINDOW(top) && OverlayOf(GTK_WINDOW(top)) != nullptr ? GTK_WINDOW(top) : nullptr;
}

// F6 (`step` 1) or Shift+F6 (-1): the page and each bar shown, in a ring.
bool MoveBetweenPageAndBars(GtkWindow* window, GtkWidget* bar, int step) {
  const std::vector<GtkWidget*> bars = ShownBars(window);
  if (bars.empty() && bar == nullptr) return false;
  // Place 0 is the page; a bar no longer in the ring counts as the page.
  const int places = static_cast<int>(bars.size()) + 1;
  int place = 0;
  for (int i = 0; i < static_cast<int>(bars.size()); ++i) {
    if (bars[i] == bar) place = i + 1;
  }
  place = (place + step + places) % places;
  if (place == 0) {
    FocusPage(window);
  } else {
    gtk_widget_grab_focus(ControlsOf(bars[place - 1]).front());
  }
  return true;
}

// Tab (`step` 1) or Shift+Tab (-1) in a bar: its controls, in a ring.
void MoveWithinBar(GtkWidget* bar, GtkWidget* focus, int step) {
  const std::vector<GtkWidget*> controls = ControlsOf(bar);
  if (controls.empty()) return;
  const int count = static_cast<int>(controls.size());
  int at = step > 0 ? -1 : 0;
  for (int i = 0; i < count; ++i) {
    if (controls[i] == focus) at = i;
  }
  gtk_widget_grab_focus(controls[(at + step + count) % count]);
}

}  // namespace

void ReachByKeyboard(GtkWidget* bar, BarEscape escape) {
  g_object_set_data(G_OBJECT(bar), kBarMark, GINT_TO_POINTER(static_cast<int>(escape) + 1));
  GtkWidget* top = gtk_widget_get_toplevel(bar);
  if (GTK_IS_WINDOW(top)) WatchFocus(GTK_WINDOW(top));
}

bool TakeBarKey(const GdkEvent& event) {
  if (event.type != GDK_KEY_PRESS) return false;
  const GdkEventKey& key = event.key;
  // Control or Alt with the key is some other command.
  if ((key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0) return false;
  GtkWindow* window = WindowOf(key.window);
  if (window == nullptr) return false;
  GtkWidget* bar = BarHolding(gtk_window_get_focus(window));
  const bool shift = (key.state & GDK_SHIFT_MASK) != 0;
  switch (key.keyval) {
    case GDK_KEY_F6:
      return MoveBetweenPageAndBars(window, bar, shift ? -1 : 1);
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
      if (bar == nullptr) return false;
      MoveWithinBar(bar, gtk_window_get_focus(window),
                    shift || key.keyval == GDK_KEY_ISO_Left_Tab ? -1 : 1);
      return true;
    case GDK_KEY_Escape:
      if (bar == nullptr || shift || EscapeOf(bar) != BarEscape::kReturnsToPage) return false;
      FocusPage(window);
      return true;
    default:
      return false;
  }
}

}  // namespace os::gtk
