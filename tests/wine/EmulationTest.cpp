// The document mode of the browser control: the launcher selects the current
// standards mode for itself on its first start, and leaves a value that is
// already there alone.
#include <optional>
#include <string>

#include "harness/Fixture.h"
#include "harness/Wait.h"

namespace ostrel::wine {
namespace {

constexpr char kFeatureKey[] =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

std::optional<DWORD> ReadMode(HKEY root, const std::string& program) {
  DWORD mode = 0;
  DWORD size = sizeof(mode);
  if (RegGetValueA(root, kFeatureKey, program.c_str(), RRF_RT_REG_DWORD, nullptr, &mode, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return mode;
}

void WriteMode(const std::string& program, DWORD mode) {
  ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kFeatureKey, program.c_str(), REG_DWORD, &mode,
                            sizeof(mode)),
            ERROR_SUCCESS);
}

class EmulationTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    const std::string path = Launcher::Executable();
    program_ = path.substr(path.find_last_of("\\/") + 1);
    before_ = ReadMode(HKEY_CURRENT_USER, program_);
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kFeatureKey, program_.c_str());
  }
  void TearDown() override {
    LauncherTest::TearDown();
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kFeatureKey, program_.c_str());
    if (before_) WriteMode(program_, *before_);
  }

  std::string program_;
  std::optional<DWORD> before_;
};

TEST_F(EmulationTest, AFirstStartSelectsTheCurrentModeAndAnEarlierChoiceHolds) {
  // Setup's machine-wide value, when the launcher under test was installed,
  // stands for the user's.
  const bool machineWide = ReadMode(HKEY_LOCAL_MACHINE, program_).has_value();
  {
    Launcher launcher;
    ASSERT_NE(launcher.WaitForWindow(kWindowLimit), nullptr);
    if (machineWide) {
      EXPECT_FALSE(ReadMode(HKEY_CURRENT_USER, program_).has_value());
    } else {
      EXPECT_TRUE(
          WaitUntil([&] { return ReadMode(HKEY_CURRENT_USER, program_) == 11001u; }, kStateLimit))
          << "no document mode for " << program_;
    }
  }
  Launcher::KillAll();

  WriteMode(program_, 10000);
  Launcher launcher;
  ASSERT_NE(launcher.WaitForWindow(kWindowLimit), nullptr);
  EXPECT_EQ(ReadMode(HKEY_CURRENT_USER, program_), 10000u);
}

}  // namespace
}  // namespace ostrel::wine
