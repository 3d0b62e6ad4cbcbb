/*
 * Turns calls into fake XTest events on the connection held by x_, with coordinates taken relative
 * to the root window. Methods that send events wait for a server round trip before returning, so
 * one call's events are processed before the next call's. Clicks, scrolling and drags are built
 * from MoveTo, Press and Release, while Type goes through Key, which wraps a key press in
 * Modifiers. A button or key pressed on its own stays down until the matching release is sent.
 */
#include "support/x11/Input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <utility>

namespace ostrel::e2e {

Input::Input(X11& x) : x_(x) {
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (XTestQueryExtension(x_.Display(), &event, &error, &major, &minor) == 0) {
    throw std::runtime_error("the X server has no XTest extension");
  }
}

// Waits until the server has handled the requests, not until the application has reacted. False
// keeps events already queued on this connection.
void Input::Flush() { XSync(x_.Display(), False); }

void Input::MoveTo(Point where) {
  // Screen -1 means the screen the pointer is on now.
  XTestFakeMotionEvent(x_.Display(), -1, where.x, where.y, CurrentTime);
  Flush();
}

Point Input::Pointer() {
  Window rootReturn = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int winX = 0;
  int winY = 0;
  unsigned mask = 0;
  XQueryPointer(x_.Display(), x_.Root(), &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
  return {rootX, rootY};
}

void Input::Press(Button button) {
  XTestFakeButtonEvent(x_.Display(), static_cast<unsigned>(button), True, CurrentTime);
  Flush();
}

void Input::Release(Button button) {
  XTestFakeButtonEvent(x_.Display(), static_cast<unsigned>(button), False, CurrentTime);
  Flush();
}

void Input::Click(Point where, Button button) {
  MoveTo(where);
  Press(button);
  Release(button);
}

void Input::DoubleClick(Point where) {
  Click(where);
  Click(where);
}

void Input::Scroll(Point where, int clicks) {
  MoveTo(where);
  const Button button = clicks < 0 ? Button::kWheelUp : Button::kWheelDown;
  // One press and release is one wheel notch: -3 sends three of kWheelUp, and 0 only moves the
  // pointer.
  for (int i = 0; i < (clicks < 0 ? -clicks : clicks); ++i) {
    Press(button);
    Release(button);
  }
}

void Input::Drag(Point from, Point to, int steps, std::chrono::milliseconds stepDelay,
                 Button button) {
  // At least one step, since steps is a divisor below.
  steps = std::max(1, steps);
  MoveTo(from);
  std::this_thread::sleep_for(stepDelay);
  Press(button);
  for (int i = 1; i <= steps; ++i) {
    std::this_thread::sleep_for(stepDelay);
    // Each point is computed from the start, so rounding does not build up and the last one is
    // exactly `to`: 0 to 10 in 4 steps gives 2, 5, 7, 10.
    MoveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  }
  std::this_thread::sleep_for(stepDelay);
  Release(button);
}

KeySym Input::Keysym(const std::string& name) {
  const KeySym result = XStringToKeysym(name.c_str());
  if (result == NoSymbol) throw std::invalid_argument("unknown keysym name: " + name);
  return result;
}

void Input::KeyDown(KeySym key) {
  const KeyCode code = XKeysymToKeycode(x_.Display(), key);
  if (code == 0) throw std::invalid_argument("no key produces keysym " + std::to_string(key));
  XTestFakeKeyEvent(x_.Display(), code, True, CurrentTime);
  Flush();
}

void Input::KeyUp(KeySym key) {
  const KeyCode code = XKeysymToKeycode(x_.Display(), key);
  if (code == 0) throw std::invalid_argument("no key produces keysym " + std::to_string(key));
  XTestFakeKeyEvent(x_.Display(), code, False, CurrentTime);
  Flush();
}

void Input::Modifiers(unsigned mask, bool down) {
  static constexpr std::pair<unsigned, KeySym> kKeys[] = {
      {kControl, XK_Control_L}, {kAlt, XK_Alt_L}, {kSuper, XK_Super_L}, {kShift, XK_Shift_L}};
  for (const auto& [bit, sym] : kKeys) {
    if ((mask & bit) == 0) continue;
    if (down) {
      KeyDown(sym);
    } else {
      KeyUp(sym);
    }
  }
}

void Input::Key(KeySym key, unsigned modifierMask) {
  // Resolved before any modifier goes down, so an unmapped key throws with nothing held.
  const KeyCode code = XKeysymToKeycode(x_.Display(), key);
  if (code == 0) throw std::invalid_argument("no key produces keysym " + std::to_string(key));
  // Level 1 of the key is its shifted meaning.
  if (XkbKeycodeToKeysym(x_.Display(), code, 0, 0) != key &&
      XkbKeycodeToKeysym(x_.Display(), code, 0, 1) == key) {
    // Where one key gives 'a' plain and 'A' shifted, asking for 'A' lands here and 'a' does not.
    modifierMask |= kShift;
  }
  Modifiers(modifierMask, true);
  XTestFakeKeyEvent(x_.Display(), code, True, CurrentTime);
  XTestFakeKeyEvent(x_.Display(), code, False, CurrentTime);
  Flush();
  Modifiers(modifierMask, false);
}

void Input::Key(const std::string& name, unsigned modifierMask) { Key(Keysym(name), modifierMask); }

void Input::Type(std::string_view text, std::chrono::milliseconds perKey) {
  for (const char c : text) {
    KeySym sym = NoSymbol;
    if (c == '\n') {
      sym = XK_Return;
    } else if (c == '\t') {
      sym = XK_Tab;
    } else if (c >= 0x20 && c < 0x7f) {
      sym = static_cast<KeySym>(c);  // Latin-1 keysyms are the code points
    } else {
      // Characters before the offending one have already been typed by then.
      throw std::invalid_argument("Input::type handles printable ASCII only");
    }
    Key(sym);
    if (perKey.count() > 0) std::this_thread::sleep_for(perKey);
  }
}

}  // namespace ostrel::e2e
