// Where the instance lock lives: the user's runtime folder when it is a sound
// one, otherwise a folder in the home that no one else can have made.
#include "os/posix/RuntimeFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A user id that is not ours, for folders only root can give away.
constexpr uid_t kOtherUser = 65534;

// lstat reports a link itself and not its target, so a link in the last place of the path cannot
// pass for a folder. If the call fails, info stays zeroed and the result is 0, which matches none
// of the modes expected here.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

class RuntimeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Runtime());
    fs::create_directories(Home());
    // The modes are set explicitly because those given by create_directories depend on the umask.
    // The home stays readable by others at 0755, which is still sound: it is write access for
    // others that rules a home out.
    chmod(Runtime().c_str(), 0700);
    chmod(Home().c_str(), 0755);
  }

  fs::path Runtime() const { return root_ / "run-user"; }
  fs::path Home() const { return root_ / "home"; }
  // SetUp makes neither .cache nor ostrel, so a test that finds them knows that Choose or its own
  // preparation made them.
  fs::path Fallback() const { return Home() / ".cache" / "ostrel"; }
  // Both paths are passed in, so the result depends on the temporary tree and not on the real home
  // or runtime folder of whoever runs the test.
  os::posix::FolderChoice Choose() const {
    return os::posix::ChooseRuntimeFolder(getuid(), Runtime().string(), Home().string());
  }

  ostrel::test_support::TempFolder folder_{"ostrel-folder"};
  // Initialised from folder_, so it must stay declared after it: members are initialised in the
  // order of their declaration.
  fs::path root_ = folder_.Path();
};

TEST_F(RuntimeFolderTest, TheUsersRuntimeFolderWhenItIsSound) {
  const auto choice = Choose();
  EXPECT_EQ(choice.folder, std::optional<std::string>(Runtime().string()));
  EXPECT_FALSE(fs::exists(Home() / ".cache")) << "nothing is made in the home meanwhile";
}

// Every runtime folder that is not this user's alone leads to the home, and
// the same home folder each time.
TEST_F(RuntimeFolderTest, AnUnsoundRuntimeFolderLeadsToTheHome) {
  // make receives a sound, private runtime folder and spoils it in one way, so that this one
  // defect explains the move to the home.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool needsRoot;
  };
  const Case cases[] = {
      {"missing", [](const fs::path& path) { fs::remove_all(path); }, false},
      {"writable by others", [](const fs::path& path) { chmod(path.c_str(), 0777); }, false},
      {"writable by its group", [](const fs::path& path) { chmod(path.c_str(), 0770); }, false},
      {"a link to a private folder",
       [this](const fs::path& path) {
         fs::remove_all(path);
         fs::create_directories(root_ / "elsewhere");
         // The target is as private as a sound runtime folder, so the link itself is the only
         // thing left to object to.
         chmod((root_ / "elsewhere").c_str(), 0700);
         fs::create_directory_symlink(root_ / "elsewhere", path);
       },
       false},
      {"a file",
       [](const fs::path& path) {
         fs::remove_all(path);
         std::ofstream(path.string()).put('x');
       },
       false},
      {"another user's", [](const fs::path& path) { chown(path.c_str(), kOtherUser, kOtherUser); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) {
      std::cout << "[ skipped  ] " << c.name << ": only root can give a folder away\n";
      continue;
    }
    // Removing a link leaves its target alone, hence the separate removal of "elsewhere". The home
    // is not reset: the first case has its cache folder created, and later cases must accept the
    // one already there.
    fs::remove_all(Runtime());
    fs::remove_all(root_ / "elsewhere");
    fs::create_directories(Runtime());
    chmod(Runtime().c_str(), 0700);
    c.make(Runtime());
    const auto choice = Choose();
    EXPECT_EQ(choice.folder, std::optional<std::string>(Fallback().string())) << choice.problem;
    EXPECT_EQ(ModeOf(Fallback()), mode_t{0700});
    EXPECT_EQ(ModeOf(Home() / ".cache"), mode_t{0700}) << "made private, as the home's cache";
  }
}

TEST_F(RuntimeFolderTest, TheHomeFolderIsUsedOnlyWhenNoOneElseCanHaveMadeIt) {
  // With the runtime folder gone for the whole test, every choice below rests on the home alone.
  fs::remove_all(Runtime());
  struct Case {
    const char* name;
    std::function<void()> make;
    bool usable;
    bool needsRoot;
  };
  const Case cases[] = {
      {"already there, opened up by its owner",
       [this] {
         fs::create_directories(Fallback());
         // The folder belongs to this user, so it is accepted and tightened: 0755 before the call,
         // 0700 in the check after it.
         chmod(Fallback().c_str(), 0755);
       },
       true, false},
      {"the cache kept elsewhere through a link",
       [this] {
         fs::create_directories(root_ / "disk" / "cache");
         chmod((root_ / "disk" / "cache").c_str(), 0700);
         // A link is accepted for .cache but refused for ostrel inside it, as a later case shows.
         // The returned path still runs through the link and is not replaced by its target.
         fs::create_directory_symlink(root_ / "disk" / "cache", Home() / ".cache");
       },
       true, false},
      {"a home others may write to", [this] { chmod(Home().c_str(), 0777); }, false, false},
      {"a cache others may write to",
       [this] {
         fs::create_directories(Home() / ".cache");
         // Whoever can write to the cache could create or replace ostrel in it, so the folder's
         // own state would prove nothing.
         chmod((Home() / ".cache").c_str(), 0777);
       },
       false, false},
      {"a link in the folder's place",
       [this] {
         fs::create_directories(Home() / ".cache");
         fs::create_directories(root_ / "elsewhere");
         chmod((root_ / "elsewhere").c_str(), 0700);
         fs::create_directory_symlink(root_ / "elsewhere", Fallback());
       },
       false, false},
      {"a file in the folder's place",
       [this] {
         fs::create_directories(Home() / ".cache");
         std::ofstream(Fallback().string()).put('x');
       },
       false, false},
      {"another user's folder in its place",
       [this] {
         fs::create_directories(Fallback());
         // Only the last folder is given away. The home and .cache still belong to this user, so
         // the owner of ostrel itself must be what is checked.
         chown(Fallback().c_str(), kOtherUser, kOtherUser);
       },
       false, true},
      {"another user's home", [this] { chown(Home().c_str(), kOtherUser, kOtherUser); }, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) {
      std::cout << "[ skipped  ] " << c.name << ": only root can give a folder away\n";
      continue;
    }
    // Cases change the mode, the owner or the contents of the home, so it is built anew each time.
    // This has to come before make, which works on that fresh home.
    fs::remove_all(Home());
    fs::remove_all(root_ / "elsewhere");
    fs::remove_all(root_ / "disk");
    fs::create_directories(Home());
    chmod(Home().c_str(), 0755);
    c.make();
    const auto choice = Choose();
    if (c.usable) {
      EXPECT_EQ(choice.folder, std::optional<std::string>(Fallback().string())) << choice.problem;
      EXPECT_EQ(ModeOf(Fallback()), mode_t{0700});
    } else {
      // A refusal gives no folder at all, with the reason in problem. The reason must contain a
      // path below root_, so that a user can tell which folder to put right.
      EXPECT_EQ(choice.folder, std::nullopt);
      EXPECT_NE(choice.problem.find(root_.string()), std::string::npos)
          << "the problem names the folder: " << choice.problem;
    }
    EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "ostrel"));
  }
}

TEST_F(RuntimeFolderTest, TheHomeIsHomeWhenItIsOursElseTheAccountsHome) {
  const char* saved = std::getenv("HOME");
  // With HOME unset, the answer comes from the user database. It then serves as the expected value
  // for each HOME that must be ignored, so the test does not depend on a particular account.
  const std::string account = [] {
    unsetenv("HOME");
    return os::posix::HomeFolder(getuid());
  }();
  EXPECT_FALSE(account.empty()) << "the account has a home in the user database";

  setenv("HOME", Home().c_str(), 1);
  EXPECT_EQ(os::posix::HomeFolder(getuid()), Home().string());
  setenv("HOME", "relative/home", 1);
  EXPECT_EQ(os::posix::HomeFolder(getuid()), account);
  // An absolute path is not enough: the folder must exist as well.
  setenv("HOME", (root_ / "missing").c_str(), 1);
  EXPECT_EQ(os::posix::HomeFolder(getuid()), account);
  if (geteuid() == 0) {
    chown(Home().c_str(), kOtherUser, kOtherUser);
    setenv("HOME", Home().c_str(), 1);
    EXPECT_EQ(os::posix::HomeFolder(getuid()), account) << "another user's folder is not our home";
  }
  if (saved != nullptr)
    setenv("HOME", saved, 1);
  else
    unsetenv("HOME");
}

}  // namespace
