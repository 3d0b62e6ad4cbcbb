// The instance lock and the hand-over channel, on real files and sockets.
#include "os/InstanceGuard.h"

#include "os/posix/RuntimeFolder.h"
#include "support/TempFolder.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The running copy for the flood test, with fewer descriptors than the flood
// has connections: this test program started again with these set in its
// environment is only that, before any test runs.
constexpr const char* kFloodListenerFolder = "OSTREL_TEST_FLOOD_LISTENER_FOLDER";
constexpr const char* kFloodListenerReport = "OSTREL_TEST_FLOOD_LISTENER_REPORT";
[[maybe_unused]] const bool kIsFloodListener = [] {
  const char* folder = std::getenv(kFloodListenerFolder);
  const char* report = std::getenv(kFloodListenerReport);
  if (folder == nullptr || report == nullptr) return false;
  const rlimit few{256, 256};
  setrlimit(RLIMIT_NOFILE, &few);
  os::posix::OverrideRuntimeFolder(std::string(folder));
  const int heard = std::atoi(report);
  os::PublishMainWindow(reinterpret_cast<HWND>(0x1234), "FloodWindow",
                        {nullptr, [heard](const std::string&) { (void)!write(heard, "!", 1); }});
  for (;;) g_main_context_iteration(nullptr, TRUE);
}();

class InstanceGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "runtime");
    chmod((root_ / "runtime").c_str(), 0700);
    os::posix::OverrideRuntimeFolder((root_ / "runtime").string());
  }
  void TearDown() override { os::posix::OverrideRuntimeFolder(std::nullopt); }
  // Short: a socket's path has room for about a hundred bytes.
  ostrel::test_support::TempFolder folder_{"ostrel-guard"};
  fs::path root_ = folder_.Path();
};

TEST_F(InstanceGuardTest, FirstTakerOwnsTheLockAndEveryLaterOneSeesItTaken) {
  // The copy that keeps running drops the Wayland token of its start, so that
  // its children cannot present themselves with it; the toolkit still needs the
  // X11 startup id, and takes it itself.
  setenv("XDG_ACTIVATION_TOKEN", "token-of-the-first-start", 1);
  setenv("DESKTOP_STARTUP_ID", "id-of-the-first-start", 1);
  ASSERT_NE(os::CreateMutexA(nullptr, TRUE, "Guard A"), nullptr);
  EXPECT_EQ(os::GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(fs::exists(root_ / "runtime" / "Guard A"));
  EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);
  EXPECT_STREQ(std::getenv("DESKTOP_STARTUP_ID"), "id-of-the-first-start");

  // flock belongs to the open file: a second open in this process is a second taker.
  // A second start keeps its token for the hand-over.
  setenv("XDG_ACTIVATION_TOKEN", "token-of-the-second-start", 1);
  EXPECT_NE(os::CreateMutexA(nullptr, TRUE, "Guard A"), nullptr);
  EXPECT_EQ(os::GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_STREQ(std::getenv("XDG_ACTIVATION_TOKEN"), "token-of-the-second-start");
  unsetenv("XDG_ACTIVATION_TOKEN");
  unsetenv("DESKTOP_STARTUP_ID");

  ASSERT_NE(os::CreateMutexA(nullptr, TRUE, "Guard B"), nullptr);
  EXPECT_EQ(os::GetLastError(), ERROR_SUCCESS) << "another name is another lock";
}

TEST_F(InstanceGuardTest, HandOverDeliversOnlyTheRestoreRequestAndTheFrontRequestWithItsToken) {
  std::vector<MSG> posts;
  std::vector<std::string> fronts;
  const auto window = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(os::FindWindowA("GuardTestWindow", "Ostrel"), nullptr) << "nobody listens yet";

  os::PublishMainWindow(window, "GuardTestWindow",
                        {[&](const MSG& msg) { posts.push_back(msg); },
                         [&](const std::string& token) { fronts.push_back(token); }});
  EXPECT_EQ(fs::status(root_ / "runtime" / "GuardTestWindow.socket").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  const HWND running = os::FindWindowA("GuardTestWindow", "Ostrel");
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(os::FindWindowA("SomeOtherWindow", "Ostrel"), nullptr);
  EXPECT_TRUE(os::PostMessageA(running, WM_CLOSE, 0, 0));  // not acted on
  EXPECT_TRUE(os::PostMessageA(running, WM_SYSCOMMAND, SC_RESTORE, 0));
  EXPECT_TRUE(os::SetForegroundWindow(running));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((posts.empty() || fronts.empty()) && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, FALSE);

  ASSERT_EQ(posts.size(), 1U);
  EXPECT_EQ(posts[0].hwnd, window);
  EXPECT_EQ(posts[0].message, WM_SYSCOMMAND);
  EXPECT_EQ(posts[0].wParam, SC_RESTORE);
  EXPECT_EQ(fronts, std::vector<std::string>{""}) << "no token in the environment, none sent";

  // The start's activation token goes with its request to come to the front,
  // the Wayland one before the X11 one, and leaves the environment; one that
  // cannot be a token is not sent. (One listener per process: so in this test.)
  fronts.clear();
  struct Start {
    const char* wayland;
    const char* x11;
  };
  const std::vector<Start> starts = {
      {nullptr, "launcher-7-host_TIME4242"},
      {"wayland-token", "x11-id"},
      {"", "x11-id"},
      {"bad\ntoken", "x11-id"},
      {nullptr, "bad\x01id"},
  };
  for (const Start& start : starts) {
    const auto set = [](const char* name, const char* value) {
      if (value != nullptr)
        setenv(name, value, 1);
      else
        unsetenv(name);
    };
    set("XDG_ACTIVATION_TOKEN", start.wayland);
    set("DESKTOP_STARTUP_ID", start.x11);
    const HWND running = os::FindWindowA("GuardTestWindow", "Ostrel");
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(os::SetForegroundWindow(running));
    EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);
    EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);
  }
  const auto tokensDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (fronts.size() < starts.size() && std::chrono::steady_clock::now() < tokensDeadline)
    g_main_context_iteration(nullptr, FALSE);
  // One connection each: the listener may take them in any order.
  std::sort(fronts.begin(), fronts.end());
  EXPECT_EQ(fronts, (std::vector<std::string>{"", "launcher-7-host_TIME4242", "wayland-token",
                                              "x11-id", "x11-id"}));
}

// A running copy whose GUI thread never gets to accept (busy, stopped or hung):
// its channel listens, with a backlog of one, and nothing ever takes a
// connection. Starts made at once must all give up within the hand-over's
// bound, whether they got into the backlog or found it full.
TEST_F(InstanceGuardTest, StartsAgainstACopyThatNeverAcceptsEndWithinTheirBound) {
  const fs::path channel = root_ / "runtime" / "StuckWindow.socket";
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, channel.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);

  constexpr int kStarts = 20;
  // Each start reports how it ended: 0 no window, 1 window found and both
  // requests written, 2 a request not written, 3 over the bound.
  std::map<pid_t, int> starts;
  for (int i = 0; i < kStarts; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const auto began = std::chrono::steady_clock::now();
      int outcome = 0;
      if (HWND running = os::FindWindowA("StuckWindow", "Ostrel")) {
        const bool posted = os::PostMessageA(running, WM_SYSCOMMAND, SC_RESTORE, 0) != FALSE;
        const bool front = os::SetForegroundWindow(running) != FALSE;
        outcome = posted && front ? 1 : 2;
      }
      if (std::chrono::steady_clock::now() - began > std::chrono::seconds(2)) outcome = 3;
      _exit(outcome);
    }
    starts[pid] = -1;
  }

  // Bounded here as well, so that starts which hang fail the test instead of
  // hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  std::size_t ended = 0;
  while (ended < starts.size() && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid > 0) {
      starts[pid] = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
      ++ended;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  int found = 0;
  for (auto& [pid, outcome] : starts) {
    if (outcome < 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(outcome == 0 || outcome == 1)
        << "start " << pid << ": "
        << (outcome < 0 ? std::string("still waiting") : std::to_string(outcome));
    if (outcome == 1) ++found;
  }
  EXPECT_LT(found, kStarts) << "the backlog cannot have taken every start";
  close(listener);
}

// A flood of idle connections to the running copy's channel: the copy hears a
// few at a time and drops those that send nothing, so it never runs out of
// descriptors, and a real start made during the flood still gets through.
TEST_F(InstanceGuardTest, AFloodOfIdleConnectionsNeitherStarvesTheCopyNorBlocksARealStart) {
  constexpr int kIdle = 1100;
  int heard[2];
  ASSERT_EQ(pipe(heard), 0);
  const pid_t running = fork();
  ASSERT_GE(running, 0);
  if (running == 0) {
    // A process of its own, started afresh: this one may have its listener already.
    const std::string fd = std::to_string(heard[1]);
    setenv(kFloodListenerFolder, (root_ / "runtime").c_str(), 1);
    setenv(kFloodListenerReport, fd.c_str(), 1);
    execl("/proc/self/exe", "flood-listener", nullptr);
    _exit(127);
  }
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  const fs::path channel = root_ / "runtime" / "FloodWindow.socket";
  for (int i = 0; i < 200 && !fs::exists(channel); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // Each connect waits a moment for room in the backlog; a copy that stopped
  // accepting ends the flood early.
  std::vector<int> idle;
  int refusedInARow = 0;
  for (int i = 0; i < kIdle && refusedInARow < 20; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const timeval wait{0, 100000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, channel.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      idle.push_back(fd);
      refusedInARow = 0;
    } else {
      close(fd);
      ++refusedInARow;
    }
  }
  EXPECT_EQ(idle.size(), static_cast<std::size_t>(kIdle)) << "the copy stopped accepting";
  const auto floodEnded = std::chrono::steady_clock::now();

  // A start while the flood still holds its connections open.
  const auto began = std::chrono::steady_clock::now();
  bool got = false;
  while (!got && std::chrono::steady_clock::now() - began < std::chrono::seconds(6)) {
    const HWND window = os::FindWindowA("FloodWindow", "Ostrel");
    if (window != nullptr) os::SetForegroundWindow(window);
    pollfd wait{heard[0], POLLIN, 0};
    got = poll(&wait, 1, 500) == 1;
  }
  EXPECT_TRUE(got) << "the start's request was never heard";

  // Every idle connection has been closed by the copy after its second.
  std::this_thread::sleep_until(floodEnded + std::chrono::milliseconds(1500));
  std::size_t open = 0;
  for (int fd : idle) {
    char byte = 0;
    const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
    if (n < 0 && errno == EAGAIN) ++open;
    close(fd);
  }
  EXPECT_EQ(open, 0U) << "idle connections the copy still holds";
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  close(heard[0]);
  close(heard[1]);
}

}  // namespace
