/*
 * Translates a single GDK event into a Windows-style message. MessageFromEvent fills in the time,
 * pointer position and window, then leaves keys, buttons and wheel turns to a function of their
 * own, which sets the message kind and its parameters. Positions are remembered from one call to
 * the next, so events must be translated in the order they arrive.
 */
#include "vcl/gtk/EventMessage.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>

#include "vcl/gtk/GtkWindowPeer.h"
#include "vcl/gtk/MessageCodes.h"

namespace vcl::gtk {
namespace {

constexpr int kWheelNotch = 120;

// Keys carry no position; Windows gives every message the cursor's, so they
// get the last one a pointer event reported.
POINT lastPointer{0, 0};

// GTK keeps the owning widget as the user data of its GdkWindow; a window without one gives
// nullptr.
GtkWidget* WidgetOf(GdkWindow* window) {
  if (window == nullptr) return nullptr;
  gpointer data = nullptr;
  gdk_window_get_user_data(window, &data);
  return data != nullptr && GTK_IS_WIDGET(data) ? GTK_WIDGET(data) : nullptr;
}

// Falls back to the toplevel when nothing in it has the focus, and to the widget itself when it is
// not inside a GtkWindow.
GtkWidget* FocusTarget(GdkWindow* window) {
  GtkWidget* widget = WidgetOf(window);
  if (widget == nullptr) return nullptr;
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(toplevel)) return widget;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
  return focus != nullptr ? focus : toplevel;
}

// Each coordinate is cut to 16 bits before packing, so a negative x cannot spill its sign into y:
// (-1, 2) becomes 0x0002FFFF.
LPARAM PackPoint(long x, long y) {
  const auto low = static_cast<std::uint16_t>(x);
  const auto high = static_cast<std::uint16_t>(y);
  return static_cast<LPARAM>(static_cast<std::uint32_t>(low) |
                             (static_cast<std::uint32_t>(high) << 16));
}

// The flags keep the low word. A delta of -120 goes through 16 bits as 0xFF88, so with no flags
// the result is 0xFF880000.
WPARAM WithWheelDelta(WPARAM flags, long delta) {
  return flags | (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16);
}

// Windows names the physical key, so the key is looked up as if Shift, Caps
// Lock and then every modifier were up (Shift+1 is '1', AltGr+Q is 'Q'); keys
// it still has no code for are taken by the keyval they produced.
WPARAM VirtualKeyOf(const GdkEventKey& key) {
  GdkDisplay* display =
      key.window != nullptr ? gdk_window_get_display(key.window) : gdk_display_get_default();
  GdkKeymap* keymap = display != nullptr ? gdk_keymap_get_for_display(display) : nullptr;
  if (keymap != nullptr) {
    // The first try leaves the other modifiers in, the second clears them all; the key's layout
    // group applies to both.
    const guint unshiftedStates[] = {key.state & ~(GDK_SHIFT_MASK | GDK_LOCK_MASK), 0};
    for (const guint state : unshiftedStates) {
      guint keyval = 0;
      if (gdk_keymap_translate_keyboard_state(keymap, key.hardware_keycode,
                                              static_cast<GdkModifierType>(state), key.group,
                                              &keyval, nullptr, nullptr, nullptr) == FALSE)
        continue;
      if (const WPARAM code = VirtualKeyFromKeyval(keyval)) return code;
    }
  }
  return VirtualKeyFromKeyval(key.keyval);
}

void FillKey(const GdkEventKey& key, MSG& msg) {
  msg.hwnd = ToHandle(FocusTarget(key.window));
  // Set before the message kind, which is chosen from this code.
  msg.wParam = VirtualKeyOf(key);
  msg.message = KeyMessageKind(key.type == GDK_KEY_PRESS, msg.wParam, key.state);
}

void FillButton(const GdkEventButton& button, MSG& msg) {
  msg.message = ButtonMessageKind(button.type, button.button);
  if (msg.message == WM_NULL) return;
  // The flags tell the buttons down after the event; GDK's state is from before.
  WPARAM flags = MouseKeyFlags(button.state);
  // With the right button held, a left press adds the left flag to the right one, and the left
  // release takes only the left flag away again.
  if (button.type == GDK_BUTTON_RELEASE)
    flags &= ~ButtonFlag(button.button);
  else
    flags |= ButtonFlag(button.button);
  msg.wParam = flags;
  msg.lParam = PackPoint(std::lround(button.x), std::lround(button.y));
}

void FillScroll(const GdkEventScroll& scroll, MSG& msg) {
  long delta = 0;
  bool horizontal = false;
  switch (scroll.direction) {
    case GDK_SCROLL_UP:
      delta = kWheelNotch;
      break;
    case GDK_SCROLL_DOWN:
      delta = -kWheelNotch;
      break;
    case GDK_SCROLL_LEFT:
      delta = -kWheelNotch;
      horizontal = true;
      break;
    case GDK_SCROLL_RIGHT:
      delta = kWheelNotch;
      horizontal = true;
      break;
    case GDK_SCROLL_SMOOTH:
      horizontal = scroll.delta_y == 0 && scroll.delta_x != 0;
      delta = horizontal ? std::lround(scroll.delta_x * kWheelNotch)
                         : std::lround(-scroll.delta_y * kWheelNotch);
      break;
  }
  msg.message = horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
  msg.wParam = WithWheelDelta(MouseKeyFlags(scroll.state), delta);
  // The wheel's position is on the screen, as Windows gives it.
  msg.lParam = PackPoint(std::lround(scroll.x_root), std::lround(scroll.y_root));
}

}  // namespace

MSG MessageFromEvent(const GdkEvent& event) {
  MSG msg{};
  msg.message = WM_NULL;
  msg.time = gdk_event_get_time(&event);
  gdouble rootX = 0;
  gdouble rootY = 0;
  // An event without a position leaves the remembered one untouched.
  if (gdk_event_get_root_coords(&event, &rootX, &rootY) != FALSE)
    lastPointer = {std::lround(rootX), std::lround(rootY)};
  msg.pt = lastPointer;
  // The widget under the event's own window; FillKey replaces it with the focus target.
  msg.hwnd = ToHandle(WidgetOf(event.any.window));
  switch (event.type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      FillKey(event.key, msg);
      break;
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      FillButton(event.button, msg);
      break;
    case GDK_MOTION_NOTIFY:
      msg.message = WM_MOUSEMOVE;
      // Motion changes no button, so the state needs no correction here, unlike in FillButton.
      msg.wParam = MouseKeyFlags(event.motion.state);
      msg.lParam = PackPoint(std::lround(event.motion.x), std::lround(event.motion.y));
      break;
    case GDK_SCROLL:
      FillScroll(event.scroll, msg);
      break;
    // The message stays WM_NULL but keeps its time, position and window.
    default:
      break;
  }
  return msg;
}

}  // namespace vcl::gtk
