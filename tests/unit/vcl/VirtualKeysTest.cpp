// The GTK backend's Windows codes for GDK input: the key the message hooks see,
// the message kind, and the modifier flags of pointer messages.
#include <gtest/gtest.h>

#include "vcl/gtk/MessageCodes.h"

namespace {

using vcl::gtk::VirtualKeyFromKeyval;

// Checks the tables that turn GDK input into Windows codes, one call per row and without a window
// or real events. A keyval first becomes a virtual-key code; that code, the press or release and
// the modifier state then decide between the plain and the system key message. Pointer input is
// covered apart from this: the state bits give the MK_ flags, and the event type with the button
// number gives the message.
TEST(VirtualKeys, NameThePhysicalKeyWhateverTheCaseOrShiftLevel) {
  // Function keys count up from 0x70, so F24 is 0x70 + 23 = 0x87, and keypad digits from 0x60.
  // Shift+Tab arrives as ISO_Left_Tab and must still be Tab. KP_Up shares the arrow's code,
  // whereas KP_0 has one apart from '0'.
  const struct {
    guint keyval;
    WPARAM code;
  } cases[] = {
      {GDK_KEY_a, 'A'},
      {GDK_KEY_A, 'A'},
      {GDK_KEY_z, 'Z'},
      {GDK_KEY_Z, 'Z'},
      {GDK_KEY_c, 0x43},
      {GDK_KEY_0, '0'},
      {GDK_KEY_9, '9'},
      {GDK_KEY_Up, 0x26},
      {GDK_KEY_Down, 0x28},
      {GDK_KEY_Left, 0x25},
      {GDK_KEY_Right, 0x27},
      {GDK_KEY_KP_Up, 0x26},
      {GDK_KEY_BackSpace, 0x08},
      {GDK_KEY_Tab, 0x09},
      {GDK_KEY_ISO_Left_Tab, 0x09},
      {GDK_KEY_Return, 0x0D},
      {GDK_KEY_KP_Enter, 0x0D},
      {GDK_KEY_Delete, 0x2E},
      {GDK_KEY_Home, 0x24},
      {GDK_KEY_End, 0x23},
      {GDK_KEY_Escape, 0x1B},
      {GDK_KEY_Shift_L, 0x10},
      {GDK_KEY_Shift_R, 0x10},
      {GDK_KEY_Control_L, 0x11},
      {GDK_KEY_Control_R, 0x11},
      {GDK_KEY_Alt_L, 0x12},
      {GDK_KEY_ISO_Level3_Shift, 0x12},
      {GDK_KEY_F1, 0x70},
      {GDK_KEY_F10, 0x79},
      {GDK_KEY_F12, 0x7B},
      {GDK_KEY_F24, 0x87},
      {GDK_KEY_Page_Up, 0x21},
      {GDK_KEY_Page_Down, 0x22},
      {GDK_KEY_Insert, 0x2D},
      {GDK_KEY_space, 0x20},
      {GDK_KEY_KP_0, 0x60},
      {GDK_KEY_KP_9, 0x69},
      {GDK_KEY_KP_Add, 0x6B},
      {GDK_KEY_comma, 0xBC},
      {GDK_KEY_apostrophe, 0xDE},
      // Keys without a code of their own: characters Windows reaches only
      // through another key, and keyvals no keyboard key has.
      {GDK_KEY_exclam, 0},
      {GDK_KEY_adiaeresis, 0},
      {GDK_KEY_VoidSymbol, 0},
      {0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VirtualKeyFromKeyval(c.keyval), c.code) << "keyval 0x" << std::hex << c.keyval;
}

TEST(VirtualKeys, AltWithoutControlAndF10MakeSystemKeyMessages) {
  // Control undoes the system kind for both Alt and F10: Alt+A gives WM_SYSKEYDOWN, Ctrl+Alt+A
  // gives WM_KEYDOWN. Shift alone has no effect on the kind.
  const struct {
    bool pressed;
    WPARAM code;
    guint state;
    UINT message;
  } cases[] = {
      {true, 'A', 0, WM_KEYDOWN},
      {false, 'A', GDK_SHIFT_MASK, WM_KEYUP},
      {true, 'A', GDK_MOD1_MASK, WM_SYSKEYDOWN},
      {false, 'A', GDK_MOD1_MASK, WM_SYSKEYUP},
      {true, VK_MENU, 0, WM_SYSKEYDOWN},  // Alt's own press, before its state bit
      {true, 'A', GDK_MOD1_MASK | GDK_CONTROL_MASK, WM_KEYDOWN},  // AltGr-style
      {true, VK_F10, 0, WM_SYSKEYDOWN},
      {true, VK_F10, GDK_CONTROL_MASK, WM_KEYDOWN},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vcl::gtk::KeyMessageKind(c.pressed, c.code, c.state), c.message)
        << "key " << c.code << " state " << c.state;
}

TEST(VirtualKeys, PointerMessagesCarryModifierAndButtonFlags) {
  EXPECT_EQ(vcl::gtk::MouseKeyFlags(0), 0U);
  EXPECT_EQ(vcl::gtk::MouseKeyFlags(GDK_CONTROL_MASK), MK_CONTROL);
  // GDK counts the buttons left, middle, right, so button 3 is the right one and button 2 the
  // middle.
  EXPECT_EQ(vcl::gtk::MouseKeyFlags(GDK_SHIFT_MASK | GDK_BUTTON1_MASK | GDK_BUTTON3_MASK),
            MK_SHIFT | MK_LBUTTON | MK_RBUTTON);
  // Alt has no MK_ flag, so its bit must vanish instead of leaking into the result.
  EXPECT_EQ(vcl::gtk::MouseKeyFlags(GDK_BUTTON2_MASK | GDK_MOD1_MASK), MK_MBUTTON);

  // WM_NULL marks input without a mouse message here: the triple-click event, since Windows knows
  // only the double click, and button 8.
  const struct {
    GdkEventType type;
    guint button;
    UINT message;
  } cases[] = {
      {GDK_BUTTON_PRESS, 1, WM_LBUTTONDOWN},    {GDK_BUTTON_RELEASE, 1, WM_LBUTTONUP},
      {GDK_2BUTTON_PRESS, 1, WM_LBUTTONDBLCLK}, {GDK_BUTTON_PRESS, 2, WM_MBUTTONDOWN},
      {GDK_BUTTON_PRESS, 3, WM_RBUTTONDOWN},    {GDK_BUTTON_RELEASE, 3, WM_RBUTTONUP},
      {GDK_3BUTTON_PRESS, 1, WM_NULL},          {GDK_BUTTON_PRESS, 8, WM_NULL},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vcl::gtk::ButtonMessageKind(c.type, c.button), c.message)
        << "type " << c.type << " button " << c.button;
}

}  // namespace
