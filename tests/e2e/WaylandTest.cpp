// The launcher on a Wayland desktop: mutter as a headless compositor, with its
// own runtime folder, display socket and session bus. What the launcher and the
// compositor say to each other is read from the launcher's protocol log
// (WAYLAND_DEBUG): its window is maximized before its first frame, and a second
// start, given an activation token as a desktop gives one, hands the token to
// the running copy, which activates its window with it. (The X server of the
// session goes unused.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <string>

#include "harness/Fixture.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

constexpr int kMonitorWidth = 1280;
constexpr int kMonitorHeight = 1024;

long long MillisSince(Clock::time_point start) {
  return std::chrono::duration_cast<Millis>(Clock::now() - start).count();
}

// One copy's side of the protocol, from its log.
class ProtocolLog {
 public:
  explicit ProtocolLog(std::string text) : text_(std::move(text)) {}

  // The wl_surface behind the first xdg_toplevel: the main window.
  std::optional<std::string> ToplevelSurface() const {
    static const std::regex getXdgSurface(
        R"(-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\))");
    static const std::regex getToplevel(R"(-> xdg_surface@(\d+)\.get_toplevel\()");
    std::smatch toplevel;
    if (!std::regex_search(text_, toplevel, getToplevel)) return std::nullopt;
    for (std::sregex_iterator it(text_.begin(), text_.end(), getXdgSurface), end; it != end; ++it)
      if ((*it)[1] == toplevel[1].str()) return (*it)[2].str();
    return std::nullopt;
  }

  // Where the window's first frame is attached, or npos.
  std::size_t FirstFrame(const std::string& surface) const {
    const std::regex attach("-> wl_surface@" + surface + R"(\.attach\(wl_buffer@)");
    std::smatch found;
    return std::regex_search(text_, found, attach) ? static_cast<std::size_t>(found.position(0))
                                                   : std::string::npos;
  }

  std::size_t Find(const std::string& what) const { return text_.find(what); }

  // The size of the last xdg_toplevel.configure before `before`.
  std::optional<std::pair<int, int>> LastConfigureBefore(std::size_t before) const {
    static const std::regex configure(R"(xdg_toplevel@\d+\.configure\((\d+), (\d+), array)");
    std::optional<std::pair<int, int>> last;
    const std::string head = text_.substr(0, before);
    for (std::sregex_iterator it(head.begin(), head.end(), configure), end; it != end; ++it)
      last = std::make_pair(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return last;
  }

 private:
  std::string text_;
};

class WaylandTest : public LauncherTest {
 protected:
  SessionOptions OptionsForSession() const override {
    SessionOptions options;
    options.windowManager = WindowManager::kNone;  // the X server goes unused
    return options;
  }

  void SetUp() override {
#ifndef OSTREL_WAYLAND_PEER_PATH
    GTEST_SKIP() << "the Wayland test client is not built (needs libwayland-dev, "
                    "libwayland-bin, wayland-protocols)";
#else
    for (const char* program : {"mutter", "dbus-daemon"}) {
      if (!FindOnPath(program)) GTEST_SKIP() << "the Wayland row needs " << program;
    }
    LauncherTest::SetUp();
#endif
  }

  void Measured(const std::string& what, long long millis) {
    RecordProperty(what, std::to_string(millis));
    std::cout << "[measured] wayland " << what << " " << millis << " ms\n";
  }
};

TEST_F(WaylandTest, MaximizedFromTheFirstFrameAndTheSecondStartActivatesTheWindow) {
#ifdef OSTREL_WAYLAND_PEER_PATH
  Process app = XSession().StartLocalApp();

  // The compositor, on a bus and a display socket of this test's own.
  Process bus = XSession().Start(
      {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, {}, true);
  const auto address = bus.ReadLine(30s);
  ASSERT_TRUE(address && !address->empty()) << XSession().LogText(bus);
  const std::string socket = "ostrel-e2e-wayland-" + std::to_string(getpid());
  const EnvOverrides desktop{{"WAYLAND_DISPLAY", socket}, {"DISPLAY", std::nullopt}};
  EnvOverrides compositorEnv = desktop;
  compositorEnv["DBUS_SESSION_BUS_ADDRESS"] = *address;
  Process compositor =
      XSession().Start({"mutter", "--wayland", "--headless", "--no-x11", "--virtual-monitor",
                        std::to_string(kMonitorWidth) + "x" + std::to_string(kMonitorHeight),
                        "--wayland-display", socket},
                       compositorEnv);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return std::filesystem::exists(XSession().RuntimeDir() / socket) || !compositor.Running();
      },
      30s))
      << XSession().LogText(compositor);
  ASSERT_TRUE(compositor.Running()) << XSession().LogText(compositor);

  EnvOverrides launcherEnv = desktop;
  launcherEnv["GDK_BACKEND"] = "wayland";
  launcherEnv["WAYLAND_DEBUG"] = "1";

  // Maximized before its first frame: asked for before the window had a
  // buffer, and the first frame drawn at the size the compositor gave it for
  // the maximized state, the whole monitor.
  const auto spawned = Clock::now();
  Process first = XSession().StartLauncher(launcherEnv);
  std::string surface;
  std::size_t firstFrame = std::string::npos;
  const bool shown = WaitUntil(
      [&] {
        const ProtocolLog log(XSession().LogText(first));
        const auto found = log.ToplevelSurface();
        if (!found) return false;
        surface = *found;
        firstFrame = log.FirstFrame(surface);
        return firstFrame != std::string::npos;
      },
      60s, 5ms);
  ASSERT_TRUE(shown) << "no first frame of the launcher's window:\n"
                     << XSession().LogText(first).substr(0, 20000);
  Measured("spawn-to-maximized", MillisSince(spawned));
  {
    const ProtocolLog log(XSession().LogText(first));
    const std::size_t askedMaximized = log.Find(".set_maximized()");
    EXPECT_LT(askedMaximized, firstFrame) << "set_maximized not sent before the first frame";
    EXPECT_EQ(log.LastConfigureBefore(firstFrame),
              std::make_optional(std::make_pair(kMonitorWidth, kMonitorHeight)))
        << "the first frame was not drawn at the maximized size";
  }

  // Another program's window takes the focus, and asks the compositor for a
  // token as a desktop's launcher would for a start.
  Process peer = XSession().Start({OSTREL_WAYLAND_PEER_PATH}, desktop, true);
  const auto tokenLine =
      peer.WaitForLine([](const std::string& line) { return line.rfind("token ", 0) == 0; }, 30s);
  ASSERT_TRUE(tokenLine.has_value())
      << "no activation token: " << peer.Output() << XSession().LogText(peer);
  const std::string token = tokenLine->substr(6);

  // The second start with that token: 255, and the running copy activates its
  // window with the very token.
  const auto secondSpawned = Clock::now();
  EnvOverrides secondEnv = launcherEnv;
  secondEnv["XDG_ACTIVATION_TOKEN"] = token;
  Process second = XSession().StartLauncher(secondEnv);
  EXPECT_EQ(second.Wait(10s), std::optional<int>(255));
  const std::string activate = "xdg_activation_v1@";
  const std::string activateWith = ".activate(\"" + token + "\", wl_surface@" + surface + ")";
  const bool activated = WaitUntil(
      [&] {
        const std::string text = XSession().LogText(first);
        for (auto at = text.find(activate); at != std::string::npos;
             at = text.find(activate, at + 1)) {
          const auto lineEnd = text.find('\n', at);
          if (text.substr(at, lineEnd - at).find(activateWith) != std::string::npos) return true;
        }
        return false;
      },
      10s, 5ms);
  EXPECT_TRUE(activated) << "the running copy did not activate its window with " << token;
  if (activated) Measured("second-start-to-activate", MillisSince(secondSpawned));

  // The compositor's answer, told rather than checked: the headless
  // compositor has no input device, so no token here comes from a user's input
  // event, and mutter may keep the focus where it is for such a token.
  const bool inFront =
      peer.WaitForLine([](const std::string& line) { return line == "activated 0"; }, 10s)
          .has_value();
  RecordProperty("compositor-moved-focus", inFront ? "yes" : "no");
  if (inFront)
    Measured("second-start-restore", MillisSince(secondSpawned));
  else
    std::cout << "[note] wayland: mutter kept the focus on the other window after the "
                 "activation with a token made without an input event\n";
#endif
}

}  // namespace
}  // namespace ostrel::e2e
