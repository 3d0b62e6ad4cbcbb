#include "support/x11/Session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "OstrelConstants.h"
#include "support/Files.h"
#include "support/Http.h"
#include "support/TempFolder.h"
#include "support/Wait.h"

#ifndef OSTREL_LAUNCHER_PATH
#error "OSTREL_LAUNCHER_PATH must name the launcher binary"
#endif
#ifndef OSTREL_LOCALAPP_PATH
#error "OSTREL_LOCALAPP_PATH must name the stand-in local web application"
#endif
#ifndef OSTREL_E2E_ARTIFACTS_DIR
#define OSTREL_E2E_ARTIFACTS_DIR "e2e-artifacts"
#endif

namespace ostrel::e2e {
namespace fs = std::filesystem;

namespace {

// Variables of the developer's own desktop session that would point a child at
// the wrong display, bus, input method or session manager.
constexpr const char* kScrubbed[] = {"DISPLAY",
                                     "WAYLAND_DISPLAY",
                                     "WAYLAND_SOCKET",
                                     "XAUTHORITY",
                                     "SESSION_MANAGER",
                                     "DESKTOP_SESSION",
                                     "AT_SPI_BUS_ADDRESS",
                                     "GTK_MODULES",
                                     "GTK_IM_MODULE",
                                     "XMODIFIERS",
                                     "GTK_THEME",
                                     "GDK_SCALE",
                                     "GDK_DPI_SCALE",
                                     "GNOME_DESKTOP_SESSION_ID",
                                     "KDE_FULL_SESSION",
                                     "DBUS_SESSION_BUS_ADDRESS"};

std::string Tail(const std::string& text, size_t maxChars = 4000) {
  if (text.size() <= maxChars) return text;
  return "..." + text.substr(text.size() - maxChars);
}

}  // namespace

// The session's folder; removed with everything in it when the session ends.
class Session::Folder {
 public:
  Folder() {
    for (const char* sub : {"home", "runtime", "config", "data", "cache", "tmp", "logs", "wm"}) {
      fs::create_directories(Path() / sub);
    }
    // GLib refuses a runtime folder that others could read.
    ::chmod((Path() / "runtime").c_str(), 0700);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& Path() const { return folder_.Path(); }

 private:
  test_support::TempFolder folder_{"ostrel-e2e"};
};

std::string Session::MissingTools(WindowManager windowManager) {
  std::vector<std::string> tools{"Xvfb"};
  for (auto& program : ProgramsOf(windowManager)) tools.push_back(std::move(program));
  std::string missing;
  for (const auto& tool : tools) {
    if (!FindOnPath(tool)) missing += (missing.empty() ? "" : " ") + tool;
  }
  return missing;
}

namespace {

// Where Debian and others keep the accessibility bus's launcher.
std::optional<fs::path> AccessibilityBusLauncher() {
  for (const char* folder : {"/usr/libexec", "/usr/lib/at-spi2-core", "/usr/lib/at-spi2"}) {
    const fs::path path = fs::path(folder) / "at-spi-bus-launcher";
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

}  // namespace

std::string Session::MissingTools(const SessionOptions& options) {
  std::string missing = MissingTools(options.windowManager);
  if (!options.accessibility) return missing;
  if (!FindOnPath("dbus-daemon"))
    missing += (missing.empty() ? "" : " ") + std::string("dbus-daemon");
  if (!AccessibilityBusLauncher())
    missing += (missing.empty() ? "" : " ") + std::string("at-spi-bus-launcher");
  return missing;
}

fs::path Session::LauncherPath() { return OSTREL_LAUNCHER_PATH; }
fs::path Session::LocalAppPath() { return OSTREL_LOCALAPP_PATH; }
bool Session::LauncherBuilt() { return FindExecutable(LauncherPath().string(), "").has_value(); }
bool Session::LocalAppBuilt() { return FindExecutable(LocalAppPath().string(), "").has_value(); }
int Session::LauncherPort() { return ostrel::kLocalAppPort; }
std::string Session::LauncherTitle() { return std::string(ostrel::kApplicationTitle); }

// Pictures taken when an assertion fails, while the windows it is about are
// still on the screen; by the time the session ends they are usually gone.
class FailureSnapshots : public ::testing::EmptyTestEventListener {
 public:
  static Session*& Active() {
    static Session* session = nullptr;
    return session;
  }
  static void Install() {
    static std::once_flag once;
    std::call_once(
        once, [] { ::testing::UnitTest::GetInstance()->listeners().Append(new FailureSnapshots); });
  }

  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    Session* session = Active();
    constexpr int kMaxPerSession = 5;
    if (!result.failed() || session == nullptr || !session->x_ ||
        session->failureSnapshots_ >= kMaxPerSession) {
      return;
    }
    try {
      const auto path =
          session->Snapshot("failure-" + std::to_string(++session->failureSnapshots_));
      std::cerr << "e2e: screen at this failure: " << path << "\n";
    } catch (const std::exception& error) {
      std::cerr << "e2e: could not save the screen: " << error.what() << "\n";
    }
  }
};

Session::Session(SessionOptions options) : options_(options), folder_(std::make_unique<Folder>()) {
  // Named now: GoogleTest cannot be asked while it reports a failure (it holds
  // its own lock then), and that is when the first picture is taken.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  artifactLabel_ = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                                   : std::string("outside-tests");
  for (char& c : artifactLabel_) {
    if (c == '/') c = '_';
  }
  // Helpers that daemonise away from their parent become ours to clean up.
  AdoptOrphans();

  const std::string screen = std::to_string(options_.width) + "x" +
                             std::to_string(options_.height) + "x" + std::to_string(options_.depth);
  // -displayfd lets the server pick a free display itself and tell us which one
  // once it accepts connections; no guessing, no races with other sessions.
  xserver_ = Start({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp",
                    "-noreset", "-dpi", "96"},
                   {}, true);
  const auto number = xserver_.ReadLine(options_.startTimeout);
  if (!number || number->empty() || number->find_first_not_of("0123456789") != std::string::npos) {
    throw std::runtime_error("Xvfb did not report a display: " + Tail(LogText(xserver_)));
  }
  displayName_ = ":" + *number;
  if (!WaitUntil([&] { return X11::CanConnect(displayName_) || !xserver_.Running(); },
                 options_.startTimeout) ||
      !xserver_.Running()) {
    throw std::runtime_error("Xvfb on " + displayName_ +
                             " does not accept connections: " + Tail(LogText(xserver_)));
  }
  x_ = std::make_unique<X11>(displayName_);
  input_ = std::make_unique<Input>(*x_);

  if (options_.accessibility) StartAccessibilityBus();
  if (options_.windowManager != WindowManager::kNone) StartWindowManager();
  FailureSnapshots::Install();
  previousActive_ = FailureSnapshots::Active();
  FailureSnapshots::Active() = this;
}

Session::~Session() {
  if (FailureSnapshots::Active() == this) FailureSnapshots::Active() = previousActive_;
  try {
    if (::testing::Test::HasFailure() && x_) {
      std::cerr << "e2e: screen and logs of the failed test saved in " << SaveArtifacts() << "\n";
    }
  } catch (const std::exception& error) {
    std::cerr << "e2e: could not save artifacts: " << error.what() << "\n";
  }
  input_.reset();
  x_.reset();
  windowManager_.Terminate(std::chrono::seconds(2));
  accessibilityBus_.Terminate(std::chrono::seconds(2));
  sessionBus_.Terminate(std::chrono::seconds(2));
  xserver_.Terminate(std::chrono::seconds(3));
  const int strays = KillStrayDescendants();
  if (strays > 0) std::cerr << "e2e: killed " << strays << " leftover process(es)\n";
  folder_.reset();
}

void Session::StartWindowManager() {
  const std::string name = NameOf(options_.windowManager);
  WindowManagerSetup setup = PrepareWindowManager(options_.windowManager, Root() / "wm");
  // A bus of this session alone, for the window manager's own services; the
  // launcher keeps running without one (see ProcessEnvironment()).
  if (setup.needsSessionBus) setup.env["DBUS_SESSION_BUS_ADDRESS"] = SessionBusAddress();
  windowManager_ = Start(setup.argv, setup.env);
  if (!WaitUntil([&] { return x_->WindowManagerRunning() || !windowManager_.Running(); },
                 options_.startTimeout) ||
      !windowManager_.Running() || !x_->WindowManagerManagesWindows(options_.startTimeout)) {
    throw std::runtime_error(name + " did not come up on " + displayName_ + ": " +
                             Tail(LogText(windowManager_)));
  }
}

const std::string& Session::SessionBusAddress() {
  if (!sessionBusAddress_.empty()) return sessionBusAddress_;
  sessionBus_ =
      Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, {}, true);
  const auto address = sessionBus_.ReadLine(options_.startTimeout);
  if (!address || address->empty()) {
    throw std::runtime_error("the session bus did not start: " + Tail(LogText(sessionBus_)));
  }
  sessionBusAddress_ = *address;
  return sessionBusAddress_;
}

// The accessibility bus is a bus of its own, which its launcher starts and
// names on the session bus (org.a11y.Bus) and on the display's root window;
// the registry that programs report to is started on it when first asked for.
void Session::StartAccessibilityBus() {
  const auto launcher = AccessibilityBusLauncher();
  if (!launcher) throw std::runtime_error("at-spi-bus-launcher is not installed");
  const std::string bus = SessionBusAddress();
  accessibilityBus_ =
      Start({launcher->string(), "--launch-immediately"}, {{"DBUS_SESSION_BUS_ADDRESS", bus}});
  const bool named = WaitUntil(
      [&] { return x_->HasProperty(x_->Root(), "AT_SPI_BUS") || !accessibilityBus_.Running(); },
      options_.startTimeout);
  if (!named || !accessibilityBus_.Running()) {
    throw std::runtime_error("the accessibility bus did not start: " +
                             Tail(LogText(accessibilityBus_)));
  }
}

const fs::path& Session::Root() const { return folder_->Path(); }
fs::path Session::Home() const { return Root() / "home"; }
fs::path Session::RuntimeDir() const { return Root() / "runtime"; }
fs::path Session::ConfigHome() const { return Root() / "config"; }
fs::path Session::DataHome() const { return Root() / "data"; }
fs::path Session::CacheHome() const { return Root() / "cache"; }
fs::path Session::TempDir() const { return Root() / "tmp"; }
fs::path Session::LogDir() const { return Root() / "logs"; }

Environment Session::ProcessEnvironment() const {
  Environment env = Environment::Inherited();
  for (const char* name : kScrubbed) env.Unset(name);
  // Only the lists of system folders survive from the developer's XDG set-up.
  std::vector<std::string> xdg;
  for (const auto& [name, value] : env.Vars()) {
    if (name.rfind("XDG_", 0) == 0 && name != "XDG_DATA_DIRS" && name != "XDG_CONFIG_DIRS") {
      xdg.push_back(name);
    }
  }
  for (const auto& name : xdg) env.Unset(name);

  if (!displayName_.empty()) env.set("DISPLAY", displayName_);
  env.set("HOME", Home().string())
      .set("XDG_RUNTIME_DIR", RuntimeDir().string())
      .set("XDG_CONFIG_HOME", ConfigHome().string())
      .set("XDG_DATA_HOME", DataHome().string())
      .set("XDG_CACHE_HOME", CacheHome().string())
      .set("XDG_STATE_HOME", (Root() / "data" / "state").string())
      .set("TMPDIR", TempDir().string())
      .set("GDK_BACKEND", "x11")
      // No accessibility bus: it is looked up over D-Bus and only slows start-up.
      .set("NO_AT_BRIDGE", "1")
      // Classic scroll bars: overlay ones appear and fade with the pointer, which
      // makes pictures of the window depend on timing.
      .set("GTK_OVERLAY_SCROLLING", "0")
      // No session bus at all. GLib then fails at once and deterministically
      // wherever it would use one, instead of autolaunching a bus daemon that
      // outlives the test (where dbus-launch is installed) or reaching the
      // developer's own desktop bus. Nothing the launcher relies on needs the
      // bus: its single-instance lock and hand-over are files of its own.
      .set("DBUS_SESSION_BUS_ADDRESS", "disabled:")
      // Settings live in memory, not in a dconf database behind the bus.
      .set("GSETTINGS_BACKEND", "memory")
      // Keys typed through XTest go straight to the widget, with no input method
      // daemon in between.
      .set("GTK_IM_MODULE", "gtk-im-context-simple");
  if (options_.accessibility && !sessionBusAddress_.empty()) {
    // The toolkit's bridge finds the accessibility bus through the session bus.
    env.Unset("NO_AT_BRIDGE");
    env.set("DBUS_SESSION_BUS_ADDRESS", sessionBusAddress_);
  }
  if (!env.contains("LANG") && !env.contains("LC_ALL")) env.set("LANG", "C.UTF-8");
  return env;
}

Process Session::Start(const std::vector<std::string>& argv, const EnvOverrides& env,
                       bool captureStdout) {
  SpawnOptions spawn;
  spawn.env = ProcessEnvironment().Apply(env);
  spawn.captureStdout = captureStdout;
  spawn.workingDirectory = Home();
  spawn.logFile = LogDir() / (fs::path(argv.at(0)).filename().string() + "-" +
                              std::to_string(++logCounter_) + ".log");
  Process process = Process::Spawn(argv, spawn);
  logs_[process.Pid()] = spawn.logFile;
  return process;
}

Process Session::StartLocalApp(const std::vector<std::string>& extraArgs, int port) {
  if (PortInUse(port)) {
    throw std::runtime_error("port " + std::to_string(port) +
                             " is already taken on 127.0.0.1; a leftover server would answer "
                             "in place of the one under test");
  }
  std::vector<std::string> argv{LocalAppPath().string(), "--port", std::to_string(port)};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  Process app = Start(argv);
  const bool up = WaitUntil(
      [&] {
        return !app.Running() || HttpGet(port, "/", std::chrono::milliseconds(500)).Answered();
      },
      options_.startTimeout, std::chrono::milliseconds(25));
  if (!up || !app.Running()) {
    throw std::runtime_error("the local web application did not answer on port " +
                             std::to_string(port) + ": " + Tail(LogText(app)));
  }
  return app;
}

Process Session::StartLauncher(const EnvOverrides& extraEnv, const std::vector<std::string>& args) {
  std::vector<std::string> argv{LauncherPath().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return Start(argv, extraEnv);
}

fs::path Session::LogOf(const Process& process) const {
  const auto it = logs_.find(process.Pid());
  return it == logs_.end() ? fs::path() : it->second;
}

std::string Session::LogText(const Process& process) const {
  const auto path = LogOf(process);
  return path.empty() ? std::string() : test_support::ReadFile(path);
}

fs::path Session::ArtifactDir() const {
  const char* override = std::getenv("OSTREL_E2E_ARTIFACTS");
  const fs::path base = override != nullptr && *override != '\0'
                            ? fs::path(override)
                            : fs::path(OSTREL_E2E_ARTIFACTS_DIR);
  return base / artifactLabel_;
}

fs::path Session::Snapshot(const std::string& name) {
  const fs::path folder = ArtifactDir();
  // Pictures of an earlier run of the same test would only mislead.
  if (!artifactDirCleared_) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    artifactDirCleared_ = true;
  }
  fs::create_directories(folder);
  const fs::path path = folder / (name + ".png");
  if (x_) x_->CaptureScreen().SavePng(path);
  return path;
}

fs::path Session::SaveArtifacts() {
  Snapshot("screen-at-end");
  const fs::path folder = ArtifactDir();
  std::error_code ignored;
  fs::copy(LogDir(), folder / "logs",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
  return folder;
}

}  // namespace ostrel::e2e
