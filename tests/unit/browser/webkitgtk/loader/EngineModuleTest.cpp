/*
 * Checks how the engine's shared library is found and opened. EngineModulePath looks beside the
 * program first, then in a folder given relative to the program's own, and returns an empty text
 * if neither holds a regular file. EngineModule takes a path and yields either an entry or a
 * reason, so the empty result of a failed search can be passed straight on to it.
 */
#include "browser/webkitgtk/loader/EngineModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace browser::webkitgtk {
namespace {

namespace fs = std::filesystem;
using ostrel::test_support::TempFolder;

// The parent folders come first because ofstream does not create them. The single byte makes a
// regular file that the path search accepts but that cannot be loaded as a library.
void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file).put('\n');
}

TEST(EngineModulePathTest, BesideTheProgramThenInTheInstallation) {
  struct Case {
    const char* name;
    bool beside;
    bool installed;
    const char* expected;  // relative to the test's folder; nullptr: none
  };
  const Case cases[] = {
      {"build tree", true, false, "bin/libostrel-webkitgtk.so"},
      {"installation", false, true, "lib/ostrel/libostrel-webkitgtk.so"},
      {"both: the build tree's", true, true, "bin/libostrel-webkitgtk.so"},
      {"neither", false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder root("ostrel-module-path");
    Touch(root.Path() / "bin/ostrel");
    if (c.beside) Touch(root.Path() / "bin/libostrel-webkitgtk.so");
    if (c.installed) Touch(root.Path() / "lib/ostrel/libostrel-webkitgtk.so");
    // The expected path contains no "..", so bin/../lib/ostrel has to come back as lib/ostrel.
    const std::string found =
        EngineModulePath((root.Path() / "bin/ostrel").string(), "../lib/ostrel");
    EXPECT_EQ(found, c.expected == nullptr ? std::string() : (root.Path() / c.expected).string());
  }
}

TEST(EngineModulePathTest, AFolderOfThatNameIsNoModule) {
  const TempFolder root("ostrel-module-path");
  // The name is right and something exists there, so a check for mere existence would accept it.
  fs::create_directories(root.Path() / "bin/libostrel-webkitgtk.so");
  EXPECT_EQ(EngineModulePath((root.Path() / "bin/ostrel").string(), "../lib/ostrel"), "");
  EXPECT_EQ(EngineModulePath("", "../lib/ostrel"), "");
}

TEST(EngineModulePathTest, TheRunningProgramIsThisTest) {
  const fs::path self = RunningProgramPath();
  // This is the file name of the test's own executable; it has to change together with the build
  // target's name.
  EXPECT_EQ(self.filename(), "ostrel_browser_webkitgtk_loader_tests");
  EXPECT_TRUE(fs::is_regular_file(self));
}

TEST(EngineModuleTest, GivesTheEntryOrSaysWhyNot) {
  const TempFolder root("ostrel-module");
  const fs::path notAModule = root.Path() / "libostrel-webkitgtk.so";
  Touch(notAModule);
  struct Case {
    const char* name;
    std::string path;
    bool loads;
    const char* reasonMentions;
  };
  const Case cases[] = {
      {"the engine's module", MODULE_WITH_ENTRY, true, ""},
      {"another module", MODULE_WITHOUT_ENTRY, false, "OstrelNewWebKitBrowserPeer"},
      {"not a module", notAModule.string(), false, "libostrel-webkitgtk.so"},
      {"missing", (root.Path() / "gone.so").string(), false, "gone.so"},
      {"not found at all", "", false, "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EngineModule module(c.path);
    // Exactly one of the two is given: an entry with an empty error, or no entry with a reason.
    // The empty text in the first row is found in any string, so the last check holds there too.
    EXPECT_EQ(module.Entry() != nullptr, c.loads);
    EXPECT_EQ(module.Error().empty(), c.loads) << module.Error();
    EXPECT_NE(module.Error().find(c.reasonMentions), std::string::npos) << module.Error();
  }
}

}  // namespace
}  // namespace browser::webkitgtk
