// The instance lock and the hand-over on the system's own objects: a named mutex
// in the logon's local namespace, and the running copy's main window, found by
// its class and reached through the message queue.
#include "os/InstanceGuard.h"

namespace os {
namespace {

// The error each call left, kept at once: between a call and the caller's
// GetLastError, anything else (an allocation, a string copy) may overwrite the
// thread's own last error.
thread_local DWORD t_lastError = ERROR_SUCCESS;

template <typename Result>
Result Keeping(Result result) {
  t_lastError = ::GetLastError();
  return result;
}

}  // namespace

HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, const char* name) {
  // A successful call that made a new mutex need not clear the thread's error.
  ::SetLastError(ERROR_SUCCESS);
  return Keeping(
      ::CreateMutexA(static_cast<LPSECURITY_ATTRIBUTES>(securityAttributes), initialOwner, name));
}

DWORD GetLastError() { return t_lastError; }

HWND FindWindowA(const char* className, const char* windowName) {
  ::SetLastError(ERROR_SUCCESS);
  return Keeping(::FindWindowA(className, windowName));
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ::SetLastError(ERROR_SUCCESS);
  return Keeping(::PostMessageA(window, message, wParam, lParam));
}

BOOL SetForegroundWindow(HWND window) {
  ::SetLastError(ERROR_SUCCESS);
  return Keeping(::SetForegroundWindow(window));
}

// Nothing to publish: the system's window manager finds the main window by its
// class, and delivers what other copies post to it through its message queue.
void PublishMainWindow(HWND, const char*, HandOverReceiver) {}

}  // namespace os
