// Setup and the uninstaller leave a running launcher alone: a silent run ends
// with 2 and replaces or removes nothing. The installer's test runs this with
// the installed launcher (OSTREL_LAUNCHER_UNDER_TEST) and its installer
// (OSTREL_INSTALLER_UNDER_TEST, a Windows path); without them it is skipped.
#include <cstdlib>
#include <optional>
#include <string>

#include "harness/Fixture.h"

namespace ostrel::wine {
namespace {

constexpr DWORD kProgramLimitMs = 120000;

// Runs a command line to its end; its exit code, or nothing when it did not
// start or did not end in time.
std::optional<DWORD> RunToEnd(std::string commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    ADD_FAILURE() << "cannot start " << commandLine << ": error " << GetLastError();
    return std::nullopt;
  }
  std::optional<DWORD> code;
  if (WaitForSingleObject(process.hProcess, kProgramLimitMs) == WAIT_OBJECT_0) {
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    code = exitCode;
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

using RunningLauncherTest = LauncherTest;

TEST_F(RunningLauncherTest, SilentSetupAndUninstallEndWithTwoAndLeaveTheProgram) {
  const char* installer = std::getenv("OSTREL_INSTALLER_UNDER_TEST");
  if (installer == nullptr || *installer == '\0')
    GTEST_SKIP() << "OSTREL_INSTALLER_UNDER_TEST names no installer";
  const std::string program = Launcher::Executable();
  const std::string folder = program.substr(0, program.find_last_of('\\'));

  Launcher launcher;
  ASSERT_NE(launcher.WaitForWindow(kWindowLimit), nullptr);

  EXPECT_EQ(RunToEnd("\"" + std::string(installer) + "\" /S"), std::optional<DWORD>(2));
  // _?= keeps the uninstaller in place rather than in a copy that outlives it,
  // so that its exit code is the one that counts.
  EXPECT_EQ(RunToEnd("\"" + folder + "\\Uninstall.exe\" /S _?=" + folder), std::optional<DWORD>(2));

  EXPECT_TRUE(launcher.Running());
  EXPECT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA((folder + "\\Uninstall.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace ostrel::wine
