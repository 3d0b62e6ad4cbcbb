// Which keys are the browser's own (reload, print, find, zoom, and undo and
// redo in a field, which the engine has no keys for), by the key's
// Windows code and the modifiers held, as a browser has them.
#pragma once

#include "win/WinTypes.h"

namespace browser::webkitgtk {

enum class BrowserKey {
  kNone,
  kReload,
  kPrint,
  kFind,
  kFindNext,
  kFindPrevious,
  kZoomIn,
  kZoomOut,
  kZoomReset,
  kUndo,
  kRedo,
};

// Modifiers held with a key; combine with |.
enum KeyModifier : unsigned {
  kNoKeyModifier = 0,
  kShiftHeld = 1U << 0,
  kControlHeld = 1U << 1,
  kAltHeld = 1U << 2,
};

BrowserKey BrowserKeyFor(WPARAM virtualKey, unsigned modifiers);

}  // namespace browser::webkitgtk
