// What pages make the launcher do on a real desktop: the logo while the server
// is down, the step back from a dead link, local files and call links handed to
// the desktop's registered programs, a page closing the window.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>

#include "OstrelConstants.h"
#include "harness/LocalAppFixture.h"
#include "support/Http.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

class NavigationTest : public LocalAppTest {
 protected:
  bool FirstPaintArrived() {
    const std::string body = Beacons();
    return body.find("\"first-paint\":[") != std::string::npos &&
           body.find("\"first-paint\":[]") == std::string::npos;
  }
  // The recorder as the handler of plain text files and of call links.
  fs::path RegisterRecorder() {
    return LocalAppTest::RegisterRecorder({"text/plain", "x-scheme-handler/callto"});
  }
};

TEST_F(NavigationTest, ShowsTheLogoWhileTheServerIsDownAndThePageSoonAfterItAnswers) {
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  ASSERT_TRUE(WaitUntil([&] { return X().StateOf(window).Maximized(); }, 10s));
  EXPECT_TRUE(WaitUntil([&] { return ShowsLogo(window); }, 10s)) << "no logo while down";
  // It keeps trying: still the logo a few cycles later, and still running.
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(ShowsLogo(window));
  ASSERT_TRUE(launcher.Running());

  // How soon it comes is for the benchmark to tell; here, that it comes.
  Process app = XSession().StartLocalApp();
  EXPECT_TRUE(WaitUntil([&] { return FirstPaintArrived(); }, 10s)) << "the page never came";
  EXPECT_TRUE(WaitUntil([&] { return !ShowsLogo(window); }, 3s));
}

// A server that is there but fails every request: it resets each connection
// at once. Unlike a closed port it tells when the launcher first tried.
class ResettingServer {
 public:
  explicit ResettingServer(int port) : socket_(ListenOnLoopback(port)) {
    if (socket_ >= 0) resetter_ = std::thread([this] { ResetAll(); });
  }
  ~ResettingServer() {
    stop_ = true;
    if (resetter_.joinable()) resetter_.join();
    if (socket_ >= 0) ::close(socket_);
  }
  ResettingServer(const ResettingServer&) = delete;
  ResettingServer& operator=(const ResettingServer&) = delete;

  bool Listening() const { return socket_ >= 0; }
  int Connections() const { return connections_; }

 private:
  void ResetAll() {
    while (!stop_) {
      pollfd wanted{socket_, POLLIN, 0};
      if (::poll(&wanted, 1, 20) != 1) continue;
      const int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      const linger reset{1, 0};
      ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(connection);
      ++connections_;
    }
  }

  int socket_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread resetter_;
};

// On a busy machine the web process may take its time to draw. The window
// shows the logo meanwhile, not a view left white: here the web process stops
// just after the first failed try, before the view would show again.
TEST_F(NavigationTest, TheLogoStaysWhileTheEngineIsTooBusyToDraw) {
  std::optional<ResettingServer> failing;
  failing.emplace(Session::LauncherPort());
  ASSERT_TRUE(failing->Listening());
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  // The engine connects ahead of its first request; the second connection is
  // that request, or the try after it. The pause before the next try is 0.7 s.
  ASSERT_TRUE(WaitUntil([&] { return failing->Connections() >= 2; }, 20s, 1ms))
      << "the launcher never tried";
  std::this_thread::sleep_for(100ms);
  const auto engine = WebProcessOf(launcher);
  ASSERT_TRUE(engine.has_value()) << "no web process found";
  ASSERT_EQ(::kill(*engine, SIGSTOP), 0);
  int shots = 0;
  int withoutLogo = 0;
  for (const auto until = Clock::now() + 1500ms; Clock::now() < until; ++shots)
    if (!ShowsLogo(window)) ++withoutLogo;
  ::kill(*engine, SIGCONT);
  EXPECT_EQ(withoutLogo, 0) << "of " << shots << " pictures of the window";

  // Once it draws again, the page comes as ever.
  failing.reset();
  Process app = XSession().StartLocalApp();
  EXPECT_TRUE(WaitUntil([&] { return FirstPaintArrived(); }, 10s)) << "the page never came";
  EXPECT_TRUE(WaitUntil([&] { return !ShowsLogo(window); }, 3s));
}

// The server comes up at any moment of the recovery cycle: whatever it meets
// (a try under way, the error page loading, the pause), the page follows within
// a cycle or two of its first answer.
TEST_F(NavigationTest, ThePageFollowsTheServerWhenEverItComesUp) {
  for (const auto delay : {300ms, 1000ms, 3000ms, 6000ms, 9000ms}) {
    SCOPED_TRACE(std::to_string(delay.count()) + " ms");
    Process launcher = XSession().StartLauncher();
    std::this_thread::sleep_for(delay);
    Process app = XSession().StartLocalApp();
    EXPECT_TRUE(WaitUntil([&] { return FirstPaintArrived(); }, 5s)) << "the page never came";
    launcher.Terminate();
    app.Terminate();
  }
}

// The web process held still at moments of the cycle around a failed try (the
// error page on its way, the step back made meanwhile), and the server up
// before it goes on: the page comes all the same.
TEST_F(NavigationTest, ThePageComesWhateverTheEngineWasDoingWhenTheServerCameUp) {
  for (const auto offset : {0ms, 40ms, 160ms}) {
    SCOPED_TRACE("stopped " + std::to_string(offset.count()) + " ms after a try");
    std::optional<ResettingServer> failing;
    failing.emplace(Session::LauncherPort());
    ASSERT_TRUE(failing->Listening());
    Process launcher = XSession().StartLauncher();
    ASSERT_NE(WaitForLauncherWindow(), 0U);
    ASSERT_TRUE(WaitUntil([&] { return failing->Connections() >= 3; }, 20s, 1ms));
    const int tries = failing->Connections();
    ASSERT_TRUE(WaitUntil([&] { return failing->Connections() > tries; }, 5s, 1ms));
    std::this_thread::sleep_for(offset);
    const auto engine = WebProcessOf(launcher);
    ASSERT_TRUE(engine.has_value()) << "no web process found";
    ASSERT_EQ(::kill(*engine, SIGSTOP), 0);
    std::this_thread::sleep_for(1000ms);
    failing.reset();
    Process app = XSession().StartLocalApp();
    ::kill(*engine, SIGCONT);
    EXPECT_TRUE(WaitUntil([&] { return FirstPaintArrived(); }, 6s)) << "the page never came";
    launcher.Terminate();
    app.Terminate();
  }
}

// The same under weston, headless, as a Wayland desktop: the start where the
// page once never came (the server up 6 s after the launcher) among them.
class NavigationUnderWestonTest : public NavigationTest {
 protected:
  SessionOptions OptionsForSession() const override {
    SessionOptions options;
    options.windowManager = WindowManager::kNone;  // the X server goes unused
    return options;
  }
  void SetUp() override {
    if (!FindOnPath("weston")) GTEST_SKIP() << "the weston rows need weston";
    NavigationTest::SetUp();
  }
  // The compositor on a display socket of this test's own; the environment
  // for a launcher on it, empty when it did not come up.
  std::optional<EnvOverrides> StartWeston(std::optional<Process>& compositor) {
    const std::string socket = "ostrel-e2e-weston-" + std::to_string(getpid());
    const EnvOverrides desktop{{"WAYLAND_DISPLAY", socket}, {"DISPLAY", std::nullopt}};
    compositor.emplace(
        XSession().Start({"weston", "--backend=headless-backend.so", "--socket=" + socket,
                          "--idle-time=0", "--width=1280", "--height=1024"},
                         desktop));
    const bool up = WaitUntil(
        [&] { return fs::exists(XSession().RuntimeDir() / socket) || !compositor->Running(); },
        30s);
    if (!up || !compositor->Running()) return std::nullopt;
    EnvOverrides launcherEnv = desktop;
    launcherEnv["GDK_BACKEND"] = "wayland";
    return launcherEnv;
  }
};

TEST_F(NavigationUnderWestonTest, ThePageFollowsTheServerWhenEverItComesUp) {
  std::optional<Process> compositor;
  const auto launcherEnv = StartWeston(compositor);
  ASSERT_TRUE(launcherEnv.has_value())
      << "weston did not come up: " << (compositor ? XSession().LogText(*compositor) : "");
  for (const auto delay : {300ms, 3000ms, 6000ms}) {
    SCOPED_TRACE(std::to_string(delay.count()) + " ms");
    Process launcher = XSession().StartLauncher(*launcherEnv);
    std::this_thread::sleep_for(delay);
    Process app = XSession().StartLocalApp();
    EXPECT_TRUE(WaitUntil([&] { return FirstPaintArrived(); }, 8s)) << "the page never came";
    EXPECT_TRUE(launcher.Running());
    launcher.Terminate();
    app.Terminate();
  }
}

TEST_F(NavigationTest, ADeadLinkStepsBackToThePageItWasOn) {
  Process app = StartAppOn("/demo/dead-link", "dead-link");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  // The page shows, presses its dead link, the logo shows, and the page is back.
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/dead-link") >= 1; }, 20s));
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/dead-link") >= 2; }, 15s))
      << "the page was not shown again: " << Beacons();
  EXPECT_TRUE(WaitUntil([&] { return !ShowsLogo(window); }, 5s));
  EXPECT_TRUE(launcher.Running());
}

// The locale the launcher runs in, for local-file links to names that are not
// ASCII: the name on disk is UTF-8 whatever the locale's character set.
struct LocaleCase {
  const char* name;
  EnvOverrides env;
  bool latin1;  // needs the Latin-1 locale made for the test
};
void PrintTo(const LocaleCase& locale, std::ostream* out) { *out << locale.name; }

class LocalFileLinkTest : public NavigationTest, public ::testing::WithParamInterface<LocaleCase> {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    if (IsSkipped() || !GetParam().latin1) return;
    // Few machines have a Latin-1 locale generated; one made from the system's
    // locale sources into a folder of the test's own costs about a second of
    // processor time.
    if (!FindOnPath("localedef")) GTEST_SKIP() << "localedef is not installed";
    locales_ = XSession().Root() / "locales";
    fs::create_directories(locales_);
    Process made = XSession().Start(
        {"localedef", "-i", "de_DE", "-f", "ISO-8859-1", (locales_ / "de_DE.ISO-8859-1").string()});
    if (made.Wait(120s) != std::optional<int>(0))
      GTEST_SKIP() << "no Latin-1 locale could be made (the locales package's sources?)";
  }
  EnvOverrides LauncherEnvironment() const {
    EnvOverrides env = GetParam().env;
    if (GetParam().latin1) env["LOCPATH"] = locales_.string();
    return env;
  }
  fs::path locales_;
};

TEST_P(LocalFileLinkTest, MinimizesAndOpensTheExactPath) {
  const fs::path record = RegisterRecorder();
  const fs::path docs = XSession().TempDir() / "docs";
  Process app = StartAppOn("/demo/local-file", "local-file-link", {"--docs-dir", docs.string()});
  Process launcher = XSession().StartLauncher(LauncherEnvironment());
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);

  EXPECT_TRUE(WaitUntil([&] { return X().StateOf(window).hidden; }, 20s)) << "not minimized";
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(record); }, 10s)) << "nothing was opened";
  EXPECT_TRUE(WaitUntil([&] { return ReadAll(record).find('\n') != std::string::npos; }, 5s));
  EXPECT_EQ(ReadAll(record), (docs / "Demo Notiz \xC3\xA4.txt").string() + "\n");
  EXPECT_TRUE(fs::exists(docs / "Demo Notiz \xC3\xA4.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocalFileLinkTest,
    ::testing::Values(LocaleCase{"Utf8", {{"LANG", "C.UTF-8"}, {"LC_ALL", std::nullopt}}, false},
                      LocaleCase{"C", {{"LC_ALL", "C"}}, false},
                      LocaleCase{"Latin1", {{"LC_ALL", "de_DE.ISO-8859-1"}}, true}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

// "%", "#" and "?" go into the link as they are: the engine keeps them (the last two start
// the query and the fragment) and the launcher takes the whole address text.
TEST_F(NavigationTest, LocalFileLinkKeepsPercentHashAndQuestionMarkOfTheName) {
  const fs::path record = RegisterRecorder();
  const fs::path docs = XSession().TempDir() / "docs 100% #1 ?a=b";
  Process app = StartAppOn("/demo/local-file", "local-file-link", {"--docs-dir", docs.string()});
  Process launcher = XSession().StartLauncher({{"LANG", "C.UTF-8"}});
  ASSERT_NE(WaitForLauncherWindow(), 0U);

  EXPECT_TRUE(WaitUntil([&] { return fs::exists(record); }, 20s)) << "nothing was opened";
  EXPECT_EQ(ReadAll(record), (docs / "Demo Notiz \xC3\xA4.txt").string() + "\n");
}

TEST_F(NavigationTest, CallLinkReachesTheDesktopWhole) {
  const fs::path record = RegisterRecorder();
  Process app = StartAppOn("/demo/call", "call-link");
  Process launcher = XSession().StartLauncher();
  ASSERT_NE(WaitForLauncherWindow(), 0U);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(record); }, 20s)) << "nothing was opened";
  EXPECT_TRUE(WaitUntil([&] { return ReadAll(record).find('\n') != std::string::npos; }, 5s));
  EXPECT_EQ(ReadAll(record), "callto:+4930123456\n");
  EXPECT_TRUE(launcher.Running());
}

TEST_F(NavigationTest, APageClosingItsWindowEndsTheLauncherWithZero) {
  Process app = StartAppOn("/demo/close", "close-window");
  Process launcher = XSession().StartLauncher();
  ASSERT_NE(WaitForLauncherWindow(), 0U);
  EXPECT_EQ(launcher.Wait(20s), std::optional<int>(0));
}

}  // namespace
}  // namespace ostrel::e2e
