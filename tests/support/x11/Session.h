// One throw-away desktop for one test: a private X server, a window manager (see
// WindowManagers.h; a private session bus for those that need one) and a private
// home, runtime, config, data and cache folder. The launcher keeps its
// single-instance lock in /run/user/<uid> when that exists, else in the home;
// the test process has an empty /run/user of its own (Main.cpp), so every
// session is a separate "user" as far as the launcher can tell.
//
// Cleanup: everything a Session starts is a Process (own process group, killed
// with its group when the object goes), the test process adopts orphans, and
// the Session destructor kills whatever descendant is left over before it
// removes the folder. A failed assertion saves a picture of the screen at once,
// and the destructor of a failed test's session saves every log as well.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/x11/Input.h"
#include "support/x11/WindowManagers.h"
#include "support/x11/X11Window.h"

namespace ostrel::e2e {

struct SessionOptions {
  int width = 1280;
  int height = 800;
  int depth = 24;
  WindowManager windowManager = WindowManager::kIceWm;
  // A private session bus with the accessibility bus behind it, and programs
  // started with the toolkit's accessibility bridge on: assistive technologies
  // (and tests, through AT-SPI) can read what the programs publish. Without,
  // programs get no session bus and no bridge, which starts them faster.
  bool accessibility = false;
  // Bound for the X server and the window manager to come up.
  std::chrono::milliseconds startTimeout = std::chrono::seconds(30);
};

class Session {
 public:
  // Throws std::runtime_error (with the relevant log) when the display or the
  // window manager does not come up.
  explicit Session(SessionOptions options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The programs a session needs that are not installed, space-separated;
  // empty when a session can run.
  static std::string MissingTools(WindowManager windowManager = WindowManager::kIceWm);
  // The same for sessions with `options`.
  static std::string MissingTools(const SessionOptions& options);
  static std::filesystem::path LauncherPath();
  static std::filesystem::path LocalAppPath();
  static bool LauncherBuilt();
  static bool LocalAppBuilt();
  // The port the launcher always uses for the local web application.
  static int LauncherPort();
  // The title of the launcher's main window.
  static std::string LauncherTitle();

  const std::string& DisplayName() const { return displayName_; }
  WindowManager WindowManagerInUse() const { return options_.windowManager; }
  const std::filesystem::path& Root() const;
  std::filesystem::path Home() const;
  std::filesystem::path RuntimeDir() const;
  std::filesystem::path ConfigHome() const;
  std::filesystem::path DataHome() const;
  std::filesystem::path CacheHome() const;
  std::filesystem::path TempDir() const;
  std::filesystem::path LogDir() const;

  // The environment every child gets (see Session.cpp for why each variable).
  Environment ProcessEnvironment() const;
  X11& X() { return *x_; }
  Input& UserInput() { return *input_; }

  // Starts a program on this desktop; standard error (and standard output when
  // not captured) go to a log file in LogDir().
  Process Start(const std::vector<std::string>& argv, const EnvOverrides& env = {},
                bool captureStdout = false);
  // Starts the stand-in local web application on `port` and waits until it
  // answers HTTP. Throws when the port is already taken (an answer from a
  // leftover server would make every later check meaningless) or when the
  // server does not answer within the start timeout.
  Process StartLocalApp(const std::vector<std::string>& extraArgs = {}, int port = LauncherPort());
  // Starts the launcher; does not wait for anything.
  Process StartLauncher(const EnvOverrides& extraEnv = {},
                        const std::vector<std::string>& args = {});

  // The log file of a process started through this session, and its text.
  std::filesystem::path LogOf(const Process& process) const;
  std::string LogText(const Process& process) const;

  // The folder for this test's pictures and logs: the artifacts folder of the
  // build (or $OSTREL_E2E_ARTIFACTS) plus the current test's name.
  std::filesystem::path ArtifactDir() const;
  // Saves a picture of the whole screen as <name>.png in ArtifactDir().
  std::filesystem::path Snapshot(const std::string& name);
  // Saves a picture of the screen and all logs; returns the folder. Called by
  // the destructor when the current test has failed. (Every failed assertion
  // also saves a picture at once, while the windows it is about still exist.)
  std::filesystem::path SaveArtifacts();

 private:
  class Folder;
  void StartWindowManager();
  // Starts the session's private bus once; returns its address.
  const std::string& SessionBusAddress();
  void StartAccessibilityBus();
  SessionOptions options_;
  std::unique_ptr<Folder> folder_;
  std::string displayName_;
  Process xserver_;
  Process sessionBus_;
  std::string sessionBusAddress_;
  Process accessibilityBus_;
  Process windowManager_;
  std::unique_ptr<X11> x_;
  std::unique_ptr<Input> input_;
  std::map<pid_t, std::filesystem::path> logs_;
  int logCounter_ = 0;
  std::string artifactLabel_;
  bool artifactDirCleared_ = false;
  int failureSnapshots_ = 0;
  Session* previousActive_ = nullptr;

  friend class FailureSnapshots;
};

}  // namespace ostrel::e2e
