/*
 * Turns GDK key, button and modifier values into the codes Windows messages carry. Key events pass
 * through two steps: a keyval becomes a virtual key by range arithmetic or a table search, and
 * that virtual key then helps choose between the plain and the system form of the key message.
 * Pointer events combine a message kind, looked up by event type and button, with flags built from
 * the modifier state. Nothing is kept between calls, and input without a counterpart gives 0 or
 * WM_NULL instead of failing.
 */
#include "vcl/gtk/MessageCodes.h"

#include <utility>

namespace vcl::gtk {
namespace {

// Keys with one keyval each, or several that Windows does not tell apart
// (left and right Shift, the keypad's Enter).
constexpr std::pair<guint, WPARAM> kNamedKeys[] = {
    {GDK_KEY_BackSpace, VK_BACK},
    {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},  // Shift+Tab
    {GDK_KEY_Return, VK_RETURN},
    {GDK_KEY_KP_Enter, VK_RETURN},
    {GDK_KEY_ISO_Enter, VK_RETURN},
    {GDK_KEY_Shift_L, VK_SHIFT},
    {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL},
    {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},
    {GDK_KEY_Alt_R, VK_MENU},
    {GDK_KEY_Meta_L, VK_MENU},
    {GDK_KEY_Meta_R, VK_MENU},
    {GDK_KEY_ISO_Level3_Shift, VK_MENU},  // AltGr: the right Alt on Windows
    {GDK_KEY_Pause, VK_PAUSE},
    {GDK_KEY_Caps_Lock, VK_CAPITAL},
    {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_space, VK_SPACE},
    {GDK_KEY_Page_Up, VK_PRIOR},
    {GDK_KEY_KP_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},
    {GDK_KEY_KP_Page_Down, VK_NEXT},
    {GDK_KEY_End, VK_END},
    {GDK_KEY_KP_End, VK_END},
    {GDK_KEY_Home, VK_HOME},
    {GDK_KEY_KP_Home, VK_HOME},
    {GDK_KEY_Left, VK_LEFT},
    {GDK_KEY_KP_Left, VK_LEFT},
    {GDK_KEY_Up, VK_UP},
    {GDK_KEY_KP_Up, VK_UP},
    {GDK_KEY_Right, VK_RIGHT},
    {GDK_KEY_KP_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},
    {GDK_KEY_KP_Down, VK_DOWN},
    {GDK_KEY_Print, VK_SNAPSHOT},
    {GDK_KEY_Insert, VK_INSERT},
    {GDK_KEY_KP_Insert, VK_INSERT},
    {GDK_KEY_Delete, VK_DELETE},
    {GDK_KEY_KP_Delete, VK_DELETE},
    {GDK_KEY_Super_L, VK_LWIN},
    {GDK_KEY_Super_R, VK_RWIN},
    {GDK_KEY_Menu, VK_APPS},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY},
    {GDK_KEY_KP_Add, VK_ADD},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT},
    {GDK_KEY_KP_Decimal, VK_DECIMAL},
    {GDK_KEY_KP_Divide, VK_DIVIDE},
    {GDK_KEY_Num_Lock, VK_NUMLOCK},
    {GDK_KEY_Scroll_Lock, VK_SCROLL},
    // The punctuation keys by their unshifted character on a US layout, which
    // is where Windows' names for them come from.
    {GDK_KEY_semicolon, VK_OEM_1},
    {GDK_KEY_equal, VK_OEM_PLUS},
    {GDK_KEY_comma, VK_OEM_COMMA},
    {GDK_KEY_minus, VK_OEM_MINUS},
    {GDK_KEY_period, VK_OEM_PERIOD},
    {GDK_KEY_slash, VK_OEM_2},
    {GDK_KEY_grave, VK_OEM_3},
    {GDK_KEY_bracketleft, VK_OEM_4},
    {GDK_KEY_backslash, VK_OEM_5},
    {GDK_KEY_bracketright, VK_OEM_6},
    {GDK_KEY_apostrophe, VK_OEM_7},
    {GDK_KEY_less, VK_OEM_102},
};

}  // namespace

// The contiguous ranges are computed as an offset from their first key, so GDK_KEY_c and GDK_KEY_C
// both give 'A' + 2, which is 'C'. Only what falls outside them reaches the table.
WPARAM VirtualKeyFromKeyval(guint keyval) {
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
  // Keypad digits keep their own codes, apart from the main row's. With Num Lock off the same keys
  // arrive as GDK_KEY_KP_Home and the like, which the table maps to navigation keys.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return VK_NUMPAD0 + (keyval - GDK_KEY_KP_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return VK_F1 + (keyval - GDK_KEY_F1);
  for (const auto& [key, code] : kNamedKeys)
    if (key == keyval) return code;
  return 0;
}

UINT KeyMessageKind(bool pressed, WPARAM virtualKey, guint state) {
  const bool control = (state & GDK_CONTROL_MASK) != 0;
  const bool alt = (state & GDK_MOD1_MASK) != 0 || virtualKey == VK_MENU;
  // Control wins over both Alt and F10: Alt+A is a system key, while Ctrl+Alt+A and Ctrl+F10 are
  // plain ones.
  const bool system = !control && (alt || virtualKey == VK_F10);
  if (system) return pressed ? WM_SYSKEYDOWN : WM_SYSKEYUP;
  return pressed ? WM_KEYDOWN : WM_KEYUP;
}

// GDK's state describes the moment before the event, so a left press does not yet show MK_LBUTTON
// here and its release still does; ButtonFlag gives the bit to adjust.
WPARAM MouseKeyFlags(guint state) {
  WPARAM flags = 0;
  // GDK numbers the middle button 2 and the right one 3.
  if ((state & GDK_BUTTON1_MASK) != 0) flags |= MK_LBUTTON;
  if ((state & GDK_BUTTON3_MASK) != 0) flags |= MK_RBUTTON;
  if ((state & GDK_SHIFT_MASK) != 0) flags |= MK_SHIFT;
  if ((state & GDK_CONTROL_MASK) != 0) flags |= MK_CONTROL;
  if ((state & GDK_BUTTON2_MASK) != 0) flags |= MK_MBUTTON;
  return flags;
}

UINT ButtonMessageKind(GdkEventType type, guint button) {
  // Rows: press, double press, release; columns: left, middle, right.
  constexpr UINT kKinds[3][3] = {
      {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN},
      {WM_LBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK},
      {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP},
  };
  // Must come before the table is indexed: button is unsigned, so 0 - 1 would wrap to a huge
  // column.
  if (button < 1 || button > 3) return WM_NULL;
  switch (type) {
    case GDK_BUTTON_PRESS:
      return kKinds[0][button - 1];
    case GDK_2BUTTON_PRESS:
      // A double press of button 3 reads row 1, column 2: WM_RBUTTONDBLCLK.
      return kKinds[1][button - 1];
    case GDK_BUTTON_RELEASE:
      return kKinds[2][button - 1];
    default:
      return WM_NULL;
  }
}

WPARAM ButtonFlag(guint button) {
  switch (button) {
    case 1:
      return MK_LBUTTON;
    case 2:
      return MK_MBUTTON;
    case 3:
      return MK_RBUTTON;
    default:
      // No bit, so combining the result with other flags leaves them unchanged.
      return 0;
  }
}

}  // namespace vcl::gtk
