// The program's entry and its single-instance guard.
#include "Project1.h"

#include <string>

#include "OstrelConstants.h"
#include "Unit1.h"
#include "os/InstanceGuard.h"

namespace {
// Owned for the whole life of the process; the system frees it at the end.
HANDLE instanceMutex = nullptr;
}  // namespace

int StartUp() {
  const std::string instanceName(ostrel::kInstanceName);
  instanceMutex = os::CreateMutexA(nullptr, TRUE, instanceName.c_str());
  if (os::GetLastError() == ERROR_ALREADY_EXISTS || instanceMutex == nullptr) {
    // Another copy runs (or none can be told apart): hand over to it.
    const std::string windowClass(ostrel::kMainWindowClass);
    const std::string title(ostrel::kApplicationTitle);
    if (HWND running = os::FindWindowA(windowClass.c_str(), title.c_str())) {
      os::PostMessageA(running, WM_SYSCOMMAND, SC_RESTORE, 0);
      os::SetForegroundWindow(running);
    }
    return -1;
  }
  try {
    Application->Initialize();
    Application->Title = std::string(ostrel::kApplicationTitle);
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const Exception& error) {
    Application->ShowException(&error);
  } catch (...) {
    const Exception unknown("");
    Application->ShowException(&unknown);
  }
  return 0;
}

#ifndef OSTREL_NO_ENTRY
#ifdef _WIN32
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
#else
int main(int, char**) {
#endif
  const int exitCode = StartUp();
  // The exit work: the window and its components, the browser among them, go
  // before the process ends.
  vcl::FinalizeApplication();
  return exitCode;
}
#endif
