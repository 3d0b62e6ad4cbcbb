#include "browser/webkitgtk/BrowserKeys.h"

namespace browser::webkitgtk {

BrowserKey BrowserKeyFor(WPARAM virtualKey, unsigned modifiers) {
  // Alt with Control is AltGr on many layouts: a character, not a command.
  if ((modifiers & kAltHeld) != 0) return BrowserKey::kNone;
  const bool control = (modifiers & kControlHeld) != 0;
  const bool shift = (modifiers & kShiftHeld) != 0;
  if (virtualKey == VK_F5) return BrowserKey::kReload;
  if (virtualKey == VK_F3 && !control)
    return shift ? BrowserKey::kFindPrevious : BrowserKey::kFindNext;
  if (!control) return BrowserKey::kNone;
  switch (virtualKey) {
    case 'R':
      return BrowserKey::kReload;
    case 'P':
      return shift ? BrowserKey::kNone : BrowserKey::kPrint;
    case 'F':
      return shift ? BrowserKey::kNone : BrowserKey::kFind;
    // Plus sits on the "=" key: with or without Shift, as in a browser.
    case VK_OEM_PLUS:
    case VK_ADD:
      return BrowserKey::kZoomIn;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      return BrowserKey::kZoomOut;
    case 'Z':
      return shift ? BrowserKey::kRedo : BrowserKey::kUndo;
    case 'Y':
      return shift ? BrowserKey::kNone : BrowserKey::kRedo;
    case '0':
    case VK_NUMPAD0:
      return shift ? BrowserKey::kNone : BrowserKey::kZoomReset;
    default:
      return BrowserKey::kNone;
  }
}

}  // namespace browser::webkitgtk
