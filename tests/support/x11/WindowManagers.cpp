#include "support/x11/WindowManagers.h"

#include <fstream>
#include <iterator>
#include <string>

namespace ostrel::e2e {
namespace fs = std::filesystem;

namespace {

// No task bar, so the work area is the whole screen; new and raised windows
// take the focus as on a desktop.
constexpr const char* kIceWmPreferences = R"(ShowTaskBar=0
TaskBarAutoHide=0
ClickToFocus=1
FocusOnAppRaise=1
RequestFocusOnAppRaise=1
FocusOnMap=1
FocusRequestFlashTime=0
DelayPointerFocus=0
QuickSwitch=0
ShowPopupsAbovePointer=0
)";

}  // namespace

std::string NameOf(WindowManager manager) {
  switch (manager) {
    case WindowManager::kNone:
      return "none";
    case WindowManager::kIceWm:
      return "icewm";
    case WindowManager::kOpenbox:
      return "openbox";
    case WindowManager::kXfwm4:
      return "xfwm4";
    case WindowManager::kMutter:
      return "mutter";
    case WindowManager::kKWin:
      return "kwin";
  }
  return "unknown";
}

std::ostream& operator<<(std::ostream& out, WindowManager manager) {
  return out << NameOf(manager);
}

std::vector<std::string> ProgramsOf(WindowManager manager) {
  switch (manager) {
    case WindowManager::kNone:
      return {};
    case WindowManager::kIceWm:
      return {"icewm"};
    case WindowManager::kOpenbox:
      return {"openbox"};
    case WindowManager::kXfwm4:
      // Its settings come from the xfconf daemon, over a session bus.
      return {"xfwm4", "dbus-daemon"};
    case WindowManager::kMutter:
      return {"mutter"};
    case WindowManager::kKWin:
      return {"kwin_x11"};
  }
  return {};
}

WindowManagerSetup PrepareWindowManager(WindowManager manager, const fs::path& configDir) {
  WindowManagerSetup setup;
  switch (manager) {
    case WindowManager::kNone:
      break;
    case WindowManager::kIceWm:
      std::ofstream(configDir / "preferences") << kIceWmPreferences;
      setup.argv = {"icewm", "--replace"};
      setup.env = {{"ICEWM_PRIVCFG", configDir.string()}};
      break;
    case WindowManager::kOpenbox: {
      // Its stock configuration (no panel: the work area is the screen) without
      // the iconify animation, whose frames of a title bar's height would pass
      // for sizes of the window.
      std::ifstream stock("/etc/xdg/openbox/rc.xml");
      std::string rc((std::istreambuf_iterator<char>(stock)), std::istreambuf_iterator<char>());
      const std::string animated = "<animateIconify>yes</animateIconify>";
      if (const auto at = rc.find(animated); at != std::string::npos)
        rc.replace(at, animated.size(), "<animateIconify>no</animateIconify>");
      std::ofstream(configDir / "rc.xml") << rc;
      setup.argv = {"openbox", "--replace", "--sm-disable", "--config-file",
                    (configDir / "rc.xml").string()};
      break;
    }
    case WindowManager::kXfwm4:
      // Without its compositor: pictures of the screen show what the X server
      // holds, with no frame of delay and no shadows.
      setup.argv = {"xfwm4", "--replace", "--compositor=off"};
      setup.needsSessionBus = true;
      break;
    case WindowManager::kMutter:
      // Its X11 mode composites with the X server's software GL; settings come
      // from the in-memory GSettings store of the session.
      setup.argv = {"mutter", "--x11", "--replace", "--sm-disable"};
      break;
    case WindowManager::kKWin:
      // Qt on X11, no compositing (no GL needed), no crash dialog.
      setup.argv = {"kwin_x11", "--replace"};
      setup.env = {{"QT_QPA_PLATFORM", "xcb"},
                   {"KWIN_COMPOSE", "N"},
                   {"KDE_DEBUG", "1"},
                   {"QT_LOGGING_RULES", "*.debug=false"}};
      break;
  }
  return setup;
}

ResizeGesture ResizeGestureOf(WindowManager manager) {
  switch (manager) {
    case WindowManager::kIceWm:
    case WindowManager::kOpenbox:
    case WindowManager::kXfwm4:
      return {"Alt_L", 3};
    case WindowManager::kMutter:
      return {"Super_L", 2};
    case WindowManager::kKWin:
      return {"Super_L", 3};
    case WindowManager::kNone:
      break;
  }
  return {};
}

bool MapsFrameBeforePlacing(WindowManager manager) { return manager == WindowManager::kMutter; }

}  // namespace ostrel::e2e
