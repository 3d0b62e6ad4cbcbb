// Ostrel.exe as a child of the test: started, found by its window, watched until
// it ends, and killed when the test is done with it.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

namespace ostrel::wine {

class Launcher {
 public:
  // Starts the launcher under test; a failure to start is a test failure.
  Launcher();
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // The launcher's main window once it exists, or nullptr after `limit`.
  HWND WaitForWindow(std::chrono::milliseconds limit);
  // The exit code once the process has ended, or std::nullopt after `limit`.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds limit);
  bool Running() const;
  DWORD ProcessId() const { return process_.dwProcessId; }
  HANDLE Process() const { return process_.hProcess; }
  void Kill();

  // The executable under test, as a Windows path: the build's Ostrel.exe, or
  // the one OSTREL_LAUNCHER_UNDER_TEST names.
  static std::string Executable();
  // Ends every launcher of the prefix, such as one a crashed test left behind.
  static void KillAll();

 private:
  PROCESS_INFORMATION process_{};
};

// The main window of the launcher process `processId`, if it has one yet.
HWND MainWindowOf(DWORD processId);

}  // namespace ostrel::wine
