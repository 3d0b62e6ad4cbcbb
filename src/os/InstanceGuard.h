// One copy per user: the instance lock and the hand-over to the running copy.
//
// The calls keep the meaning of their Windows namesakes, so the start-up code
// reads the same everywhere. On Linux the "mutex" is an exclusive lock on a file
// in the user's runtime folder, and the "window" that FindWindowA finds is the
// running copy's hand-over channel, a UNIX socket beside the lock on which that
// copy listens once its main window exists.
#pragma once

#include <functional>
#include <string>

#include "win/WinTypes.h"

namespace os {

// Takes the named lock. Returns nullptr when it cannot be made at all; when another
// process holds it, returns a handle and GetLastError() reports ERROR_ALREADY_EXISTS.
// The handle is never released: the system frees the lock when the process ends.
HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, const char* name);
// The error of the last call above on this thread.
DWORD GetLastError();

// The running copy's main window, found by its window class, or nullptr. Never
// one of this process's windows: the starting copy publishes none before its guard
// has passed.
HWND FindWindowA(const char* className, const char* windowName);
// Queues a message for a window and returns at once, without waiting for its owner.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Brings a window to the front and activates it. For the running copy's window
// on Linux, the request carries the activation token (XDG_ACTIVATION_TOKEN, else
// DESKTOP_STARTUP_ID) this copy was started with, and both leave the environment.
BOOL SetForegroundWindow(HWND window);

// The running copy's side. The window layer publishes its main window once it
// exists; what other copies post to it arrives through `post`, and their requests
// to come to the front through `bringToFront`, both on the GUI thread. The token
// is the asking copy's activation token (checked printable ASCII), or empty.
struct HandOverReceiver {
  std::function<void(const MSG&)> post;
  std::function<void(const std::string& activationToken)> bringToFront;
};
void PublishMainWindow(HWND mainWindow, const char* className, HandOverReceiver receiver);

}  // namespace os
