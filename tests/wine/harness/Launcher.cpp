/*
 * Starts the launcher as a child process and follows it through its process handle and its main
 * window. Windows are looked up by class and title across all processes: KillAll ends the owner of
 * each one found, while MainWindowOf keeps only a visible window of one process. A failed start
 * leaves process_ zeroed, and the waiting, killing and closing code checks for that.
 */
#include "harness/Launcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "OstrelConstants.h"
#include "harness/Wait.h"

namespace ostrel::wine {
namespace {

const std::string kClass(ostrel::kMainWindowClass);
const std::string kTitle(ostrel::kApplicationTitle);

// Every top-level window of the launcher's class and title, in any process.
std::vector<HWND> LauncherWindows() {
  std::vector<HWND> windows;
  HWND after = nullptr;
  // Each hit becomes the starting point of the next search, until none is left.
  while ((after = FindWindowExA(nullptr, after, kClass.c_str(), kTitle.c_str())) != nullptr)
    windows.push_back(after);
  return windows;
}

}  // namespace

std::string Launcher::Executable() {
  // A Windows path in OSTREL_LAUNCHER_UNDER_TEST names another copy, such as the
  // one the installer put in place.
  if (const char* other = std::getenv("OSTREL_LAUNCHER_UNDER_TEST"); other != nullptr && *other)
    return other;
  // The build passes the host's path of Ostrel.exe; Wine shows the host's root as Z:.
  std::string path = OSTREL_LAUNCHER_EXE;
  // For example, /build/Ostrel.exe becomes Z:\build\Ostrel.exe; a path without a leading slash is
  // left as it is.
  if (!path.empty() && path.front() == '/') {
    std::replace(path.begin(), path.end(), '/', '\\');
    path = "Z:" + path;
  }
  return path;
}

void Launcher::KillAll() {
  // The windows are collected before the first process is ended, so the search does not run while
  // they disappear.
  for (HWND window : LauncherWindows()) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
      TerminateProcess(process, 1);
      // TerminateProcess only begins the end; the wait, at most five seconds, keeps a dying
      // launcher from overlapping with the next one.
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
  }
}

Launcher::Launcher() {
  // The quotes keep a path with spaces together as the program name.
  std::string commandLine = "\"" + Executable() + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_)) {
    ADD_FAILURE() << "cannot start " << commandLine << ": error " << GetLastError();
    process_ = {};
  }
}

Launcher::~Launcher() {
  // Must come before the handles are closed, since Kill works through hProcess.
  Kill();
  if (process_.hThread != nullptr) CloseHandle(process_.hThread);
  if (process_.hProcess != nullptr) CloseHandle(process_.hProcess);
}

bool Launcher::Running() const {
  return process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

void Launcher::Kill() {
  if (Running()) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
}

HWND Launcher::WaitForWindow(std::chrono::milliseconds limit) {
  HWND window = nullptr;
  // Also stops when the process has ended, so a launcher that dies at once gives nullptr without
  // using up the limit.
  WaitUntil([&] { return !Running() || (window = MainWindowOf(ProcessId())) != nullptr; }, limit);
  return window;
}

std::optional<DWORD> Launcher::WaitForExit(std::chrono::milliseconds limit) {
  if (process_.hProcess == nullptr) return std::nullopt;
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  // Read only after the wait has seen the end, so the code is final and not the still-active
  // value.
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

HWND MainWindowOf(DWORD processId) {
  for (HWND window : LauncherWindows()) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

}  // namespace ostrel::wine
