// The instance lock and the hand-over channel, on real files and sockets.
#include "os/InstanceGuard.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class InstanceGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: a socket's path has room for about a hundred bytes.
    root_ = fs::temp_directory_path() / ("ostrel-guard-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "runtime");
    fs::create_directories(root_ / "tmp");
    chmod((root_ / "runtime").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_F(InstanceGuardTest, FirstTakerOwnsTheLockAndEveryLaterOneSeesItTaken) {
  ASSERT_NE(os::CreateMutexA(nullptr, TRUE, "Guard A"), nullptr);
  EXPECT_EQ(os::GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(fs::exists(root_ / "runtime" / "Guard A"));

  // flock belongs to the open file: a second open in this process is a second taker.
  EXPECT_NE(os::CreateMutexA(nullptr, TRUE, "Guard A"), nullptr);
  EXPECT_EQ(os::GetLastError(), ERROR_ALREADY_EXISTS);

  ASSERT_NE(os::CreateMutexA(nullptr, TRUE, "Guard B"), nullptr);
  EXPECT_EQ(os::GetLastError(), ERROR_SUCCESS) << "another name is another lock";
}

TEST_F(InstanceGuardTest, WithoutAPrivateRuntimeFolderAFolderOfOurOwnIsUsed) {
  chmod((root_ / "runtime").c_str(), 0777);  // anyone could plant the lock there
  ASSERT_NE(os::CreateMutexA(nullptr, TRUE, "Guard C"), nullptr);
  const fs::path own = root_ / "tmp" / ("ostrel-" + std::to_string(getuid()));
  EXPECT_TRUE(fs::exists(own / "Guard C"));
  EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(InstanceGuardTest, AFolderPlantedInOurPlaceIsNeverUsed) {
  unsetenv("XDG_RUNTIME_DIR");
  const fs::path own = root_ / "tmp" / ("ostrel-" + std::to_string(getuid()));
  for (const bool asLink : {true, false}) {
    fs::remove_all(own);
    if (asLink) {
      fs::create_directories(root_ / "elsewhere");
      fs::create_directory_symlink(root_ / "elsewhere", own);
    } else {
      fs::create_directories(own);
      chmod(own.c_str(), 0777);
    }
    EXPECT_EQ(os::CreateMutexA(nullptr, TRUE, "Guard D"), nullptr) << "link: " << asLink;
    EXPECT_NE(os::GetLastError(), ERROR_ALREADY_EXISTS);
  }
  EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "Guard D"));
}

TEST_F(InstanceGuardTest, HandOverDeliversOnlyTheRestoreRequestAndTheFrontRequest) {
  std::vector<MSG> posts;
  int fronts = 0;
  const auto window = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(os::FindWindowA("GuardTestWindow", "Ostrel"), nullptr) << "nobody listens yet";

  os::PublishMainWindow(window, "GuardTestWindow",
                        {[&](const MSG& msg) { posts.push_back(msg); }, [&] { ++fronts; }});
  EXPECT_EQ(fs::status(root_ / "runtime" / "GuardTestWindow.socket").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  const HWND running = os::FindWindowA("GuardTestWindow", "Ostrel");
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(os::FindWindowA("SomeOtherWindow", "Ostrel"), nullptr);
  EXPECT_TRUE(os::PostMessageA(running, WM_CLOSE, 0, 0));  // not acted on
  EXPECT_TRUE(os::PostMessageA(running, WM_SYSCOMMAND, SC_RESTORE, 0));
  EXPECT_TRUE(os::SetForegroundWindow(running));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((posts.empty() || fronts == 0) && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, FALSE);

  ASSERT_EQ(posts.size(), 1U);
  EXPECT_EQ(posts[0].hwnd, window);
  EXPECT_EQ(posts[0].message, WM_SYSCOMMAND);
  EXPECT_EQ(posts[0].wParam, SC_RESTORE);
  EXPECT_EQ(fronts, 1);
}

}  // namespace
