// The user's data and cache folders: where they are, made private, and refused
// when they cannot be the user's own.
#include "os/UserFolders.h"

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

// stat follows links, so this is the mode of the folder finally reached. A missing path gives 0,
// which can never equal the 0700 or 0755 expected below.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Sets or unsets an environment variable for one test and puts it back after.
class ScopedVariable {
 public:
  explicit ScopedVariable(const char* name) : name_(name) {
    // The value is copied because later changes to the environment may invalidate getenv's
    // pointer. saved_ stays empty for an unset variable, which keeps that apart from one set to an
    // empty string.
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~ScopedVariable() {
    if (saved_)
      setenv(name_, saved_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // A copy would restore the variable a second time, possibly after another test has changed it.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  // No value unsets the variable, while an empty string sets it to nothing. The "unset" and
  // "empty" cases below rely on that difference.
  void Set(const std::optional<std::string>& value) const {
    if (value)
      setenv(name_, value->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the fixture passes string
  // literals.
  const char* name_;
  std::optional<std::string> saved_;
};

class UserFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. Leftovers of an earlier
    // process with the same id are removed next.
    root_ = fs::temp_directory_path() / ("ostrel-user-folders-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(Home());
    chmod(Home().c_str(), 0755);
    homeVariable_.Set(Home().string());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Home() const { return root_ / "home"; }

  fs::path root_;
  // These three save the old values on construction, before SetUp changes HOME, and restore them
  // on destruction, after TearDown.
  ScopedVariable homeVariable_{"HOME"};
  ScopedVariable dataVariable_{"XDG_DATA_HOME"};
  ScopedVariable cacheVariable_{"XDG_CACHE_HOME"};
};

TEST_F(UserFoldersTest, EachFolderIsFoundFromItsVariableOrTheHome) {
  struct Case {
    const char* name;
    std::optional<std::string> variable;  // relative to root_ when it starts with "@"
    fs::path expectedUnderRoot;
  };
  const Case dataCases[] = {
      {"unset", std::nullopt, "home/.local/share/ostrel"},
      {"empty", "", "home/.local/share/ostrel"},
      {"relative (ignored)", "relative/data", "home/.local/share/ostrel"},
      {"absolute", "@xdg/data", "xdg/data/ostrel"},
      {"absolute with trailing separators", "@xdg/data//", "xdg/data/ostrel"},
  };
  const Case cacheCases[] = {
      {"unset", std::nullopt, "home/.cache/ostrel"},
      {"relative (ignored)", "cache", "home/.cache/ostrel"},
      {"absolute", "@xdg/cache/", "xdg/cache/ostrel"},
  };
  const auto check = [this](const Case& c, const ScopedVariable& variable,
                            const std::function<std::string()>& folder) {
    SCOPED_TRACE(c.name);
    // Everything an earlier case made is removed first. Otherwise the check of the parent's mode
    // could look at an old folder and not at one created by this call.
    fs::remove_all(root_ / "xdg");
    fs::remove_all(Home() / ".local");
    fs::remove_all(Home() / ".cache");
    std::optional<std::string> value = c.variable;
    // For example, "@xdg/data//" becomes root_ followed by "/xdg/data//". The expected result is
    // root_ followed by "/xdg/data/ostrel", compared as text, so a doubled separator would fail
    // the case.
    if (value && value->starts_with("@")) value = (root_ / value->substr(1)).string();
    variable.Set(value);
    const fs::path expected = root_ / c.expectedUnderRoot;
    EXPECT_EQ(folder(), expected.string());
    EXPECT_EQ(ModeOf(expected), mode_t{0700});
    EXPECT_EQ(ModeOf(expected.parent_path()), mode_t{0700}) << "a missing parent is made private";
    EXPECT_FALSE(fs::exists(fs::current_path() / "relative")) << "nothing made where we stand";
  };
  for (const Case& c : dataCases) check(c, dataVariable_, os::UserDataFolder);
  for (const Case& c : cacheCases) check(c, cacheVariable_, os::UserCacheFolder);
}

TEST_F(UserFoldersTest, AnExistingFolderIsKeptAndClosedToOthers) {
  const fs::path base = root_ / "data";
  fs::create_directories(base / "ostrel");
  chmod(base.c_str(), 0755);
  chmod((base / "ostrel").c_str(), 0755);
  // The file shows that the existing folder was kept and not deleted and made again.
  std::ofstream(base / "ostrel" / "kept").put('x');
  dataVariable_.Set(base.string());

  EXPECT_EQ(os::UserDataFolder(), (base / "ostrel").string());
  EXPECT_EQ(ModeOf(base / "ostrel"), mode_t{0700});
  EXPECT_EQ(ModeOf(base), mode_t{0755}) << "the user's own base folder is left as it is";
  EXPECT_TRUE(fs::exists(base / "ostrel" / "kept"));
}

TEST_F(UserFoldersTest, NoFolderWhenItCannotBeTheUsersOwn) {
  // Giving a folder away takes root, while a folder without write permission does not stop root.
  // Some cases therefore make sense only for one kind of user.
  enum class Runs { kAlways, kAsRoot, kNotAsRoot };
  struct Case {
    const char* name;
    std::function<fs::path()> make;  // returns the base folder
    Runs runs = Runs::kAlways;
  };
  const Case cases[] = {
      {"a file in the folder's place",
       [this] {
         fs::create_directories(root_ / "base");
         std::ofstream(root_ / "base" / "ostrel").put('x');
         return root_ / "base";
       }},
      {"a file in a parent's place",
       [this] {
         std::ofstream(root_ / "file").put('x');
         // The base lies below a plain file, so its folders cannot be created at all.
         return root_ / "file" / "share";
       }},
      {"a parent that cannot be written",
       [this] {
         fs::create_directories(root_ / "locked");
         // 0500 still lets the owner list and enter the folder but not create "share" in it.
         chmod((root_ / "locked").c_str(), 0500);
         return root_ / "locked" / "share";
       },
       Runs::kNotAsRoot},
      {"another user's folder in its place",
       [this] {
         fs::create_directories(root_ / "shared" / "ostrel");
         chown((root_ / "shared" / "ostrel").c_str(), kOtherUser, kOtherUser);
         return root_ / "shared";
       },
       Runs::kAsRoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.runs == Runs::kAsRoot && geteuid() != 0) ||
        (c.runs == Runs::kNotAsRoot && geteuid() == 0)) {
      std::cout << "[ skipped  ] " << c.name
                << (geteuid() == 0 ? ": root may write anywhere\n"
                                   : ": only root can give a folder away\n");
      continue;
    }
    const fs::path base = c.make();
    // The cases use different base folders, so nothing needs clearing between them.
    dataVariable_.Set(base.string());
    EXPECT_EQ(os::UserDataFolder(), "");
    // Restores write access to the folder that one case locks. Before that case has run the folder
    // does not exist, and the call fails without effect.
    chmod((root_ / "locked").c_str(), 0700);
  }
}

}  // namespace
