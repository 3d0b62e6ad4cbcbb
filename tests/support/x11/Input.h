// Synthetic keyboard and mouse input through XTest: to the application it is
// indistinguishable from a person at the keyboard, and it goes through the
// window manager's focus and stacking just the same.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "support/x11/Image.h"
#include "support/x11/X11Window.h"

namespace ostrel::e2e {

using KeySym = unsigned long;

// Modifier keys held down around a key press; combine with |.
enum Modifier : unsigned {
  kNoModifier = 0,
  kShift = 1U << 0,
  kControl = 1U << 1,
  kAlt = 1U << 2,
  kSuper = 1U << 3,
};

// kBack and kForward are the side buttons of a mouse that has them.
enum class Button {
  kLeft = 1,
  kMiddle = 2,
  kRight = 3,
  kWheelUp = 4,
  kWheelDown = 5,
  kBack = 8,
  kForward = 9
};

class Input {
 public:
  // Uses `x`'s connection; throws std::runtime_error without the XTest extension.
  explicit Input(X11& x);

  void MoveTo(Point where);
  Point Pointer();
  void Press(Button button = Button::kLeft);
  void Release(Button button = Button::kLeft);
  void Click(Point where, Button button = Button::kLeft);
  void DoubleClick(Point where);
  // Positive `clicks` scroll down, negative up.
  void Scroll(Point where, int clicks);
  // Press at `from`, move in `steps` even steps to `to`, release there. The pauses
  // let toolkits see a real drag rather than a jump.
  void Drag(Point from, Point to, int steps = 20,
            std::chrono::milliseconds stepDelay = std::chrono::milliseconds(10),
            Button button = Button::kLeft);

  // A key by keysym or by its X name ("Return", "F5", "a", "Escape").
  static KeySym Keysym(const std::string& name);
  void KeyDown(KeySym key);
  void KeyUp(KeySym key);
  // Press and release with the modifiers held; a keysym that needs Shift on the
  // keyboard layout (such as 'A' or '!') gets it added.
  void Key(KeySym key, unsigned modifiers = kNoModifier);
  void Key(const std::string& name, unsigned modifiers = kNoModifier);
  // Types printable ASCII; '\n' is Return and '\t' is Tab.
  void Type(std::string_view text, std::chrono::milliseconds perKey = std::chrono::milliseconds(0));

 private:
  void Modifiers(unsigned mask, bool down);
  void Flush();
  X11& x_;
};

}  // namespace ostrel::e2e
