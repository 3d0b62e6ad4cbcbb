#include "browser/webkitgtk/BrowserKeys.h"

#include <gtest/gtest.h>

namespace browser::webkitgtk {
namespace {

TEST(BrowserKeysTest, TheBrowsersKeysAndOnlyThoseWithTheirModifiers) {
  const unsigned none = kNoKeyModifier;
  const unsigned ctrl = kControlHeld;
  const unsigned shift = kShiftHeld;
  const unsigned alt = kAltHeld;
  const struct {
    WPARAM key;
    unsigned held;
    BrowserKey expected;
  } cases[] = {
      {VK_F5, none, BrowserKey::kReload},
      {VK_F5, ctrl, BrowserKey::kReload},
      {'R', ctrl, BrowserKey::kReload},
      {'R', ctrl | shift, BrowserKey::kReload},
      {'P', ctrl, BrowserKey::kPrint},
      {'F', ctrl, BrowserKey::kFind},
      {VK_F3, none, BrowserKey::kFindNext},
      {VK_F3, shift, BrowserKey::kFindPrevious},
      {VK_OEM_PLUS, ctrl, BrowserKey::kZoomIn},
      {VK_OEM_PLUS, ctrl | shift, BrowserKey::kZoomIn},  // Ctrl and "+" on a US layout
      {VK_ADD, ctrl, BrowserKey::kZoomIn},
      {VK_OEM_MINUS, ctrl, BrowserKey::kZoomOut},
      {VK_SUBTRACT, ctrl, BrowserKey::kZoomOut},
      {'0', ctrl, BrowserKey::kZoomReset},
      {VK_NUMPAD0, ctrl, BrowserKey::kZoomReset},
      // Undo and redo, which the engine binds to no key.
      {'Z', ctrl, BrowserKey::kUndo},
      {'Z', ctrl | shift, BrowserKey::kRedo},
      {'Y', ctrl, BrowserKey::kRedo},
      {'Y', ctrl | shift, BrowserKey::kNone},
      {'Z', none, BrowserKey::kNone},
      {'Z', ctrl | alt, BrowserKey::kNone},
      // The same keys without Control are the page's text.
      {'R', none, BrowserKey::kNone},
      {'P', shift, BrowserKey::kNone},
      {'F', none, BrowserKey::kNone},
      {VK_OEM_PLUS, none, BrowserKey::kNone},
      {VK_OEM_MINUS, shift, BrowserKey::kNone},
      {'0', none, BrowserKey::kNone},
      // Alt with Control is AltGr: characters on many layouts.
      {'F', ctrl | alt, BrowserKey::kNone},
      {'0', ctrl | alt, BrowserKey::kNone},
      {VK_F5, alt, BrowserKey::kNone},
      // The editing and clipboard shortcuts stay the page's.
      {'A', ctrl, BrowserKey::kNone},
      {'C', ctrl, BrowserKey::kNone},
      {'V', ctrl, BrowserKey::kNone},
      {'F', ctrl | shift, BrowserKey::kNone},
      {VK_F1, none, BrowserKey::kNone},
      {VK_RETURN, ctrl, BrowserKey::kNone},
      {0, ctrl, BrowserKey::kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BrowserKeyFor(c.key, c.held), c.expected)
        << "key 0x" << std::hex << c.key << " modifiers " << c.held;
}

}  // namespace
}  // namespace browser::webkitgtk
