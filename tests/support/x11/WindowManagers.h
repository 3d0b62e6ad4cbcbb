// The window managers a test desktop can run, and how each is started on a
// private X server: its command, the settings it needs to run headless, and
// whether it needs a session bus of its own.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/Process.h"

namespace ostrel::e2e {

enum class WindowManager { kNone, kIceWm, kOpenbox, kXfwm4, kMutter, kKWin };

// A mouse gesture of the window manager that resizes the window under the
// pointer wherever it is grabbed: the modifier is held while the button drags.
struct ResizeGesture {
  std::string modifierKey;  // X key name, e.g. "Super_L"
  int button = 0;           // 0: the window manager has none by default
};

struct WindowManagerSetup {
  std::vector<std::string> argv;
  EnvOverrides env;
  // The window manager talks to services on a session bus (settings daemons)
  // and does not come up without one; it gets a private bus.
  bool needsSessionBus = false;
};

// "icewm", "openbox", ... (also the name of a test row).
std::string NameOf(WindowManager manager);
std::ostream& operator<<(std::ostream& out, WindowManager manager);
// The programs that must be installed; empty for kNone.
std::vector<std::string> ProgramsOf(WindowManager manager);
// Writes what the window manager reads into `configDir` (the session's own
// folder) and says how to start it.
WindowManagerSetup PrepareWindowManager(WindowManager manager,
                                        const std::filesystem::path& configDir);
ResizeGesture ResizeGestureOf(WindowManager manager);
// Whether the window manager maps a new window's frame before it has placed
// it. Mutter does, at the client's size, then places it at its normal size and
// then maximizes it, whether or not the window asked to be maximized before
// its map; it composites, and shows the window once it is placed and drawn, so
// the X server's events do not tell what was first seen.
bool MapsFrameBeforePlacing(WindowManager manager);

}  // namespace ostrel::e2e
