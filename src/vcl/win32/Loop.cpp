// Start-up of the window layer and the message loop.
#include "vcl/win32/Loop.h"

#include <objbase.h>

#include <cstdlib>

#include "text/win32/BuiltInCatalog.h"
#include "vcl/Backend.h"

namespace vcl::win32 {
namespace {

bool quitRequested = false;
bool comInitialized = false;

void UninitializeCom() {
  if (comInitialized) ::CoUninitialize();
  comInitialized = false;
}

}  // namespace

void HandleMessage(MSG& msg) {
  try {
    if (Application != nullptr && Application->RunMessageHooks(msg)) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  } catch (...) {
    if (Application != nullptr) Application->HandleException(std::current_exception());
  }
}

}  // namespace vcl::win32

namespace vcl::backend {

void Initialize() {
  if (win32::comInitialized) return;
  // Before anything is shown: the launcher's texts in the user's interface
  // language, from the catalogs built into the program.
  text::win32::UseBuiltInCatalog(::GetModuleHandleW(nullptr));
  // The GUI thread is a single-threaded apartment. COM is undone when the
  // process ends, after the exit work has destroyed the forms and their
  // controls (exit handlers run before the objects made earlier are gone).
  if (SUCCEEDED(::CoInitialize(nullptr))) {
    win32::comInitialized = true;
    std::atexit(win32::UninitializeCom);
  }
}

void RunLoop() {
  MSG msg;
  // A quit request ends the loop after the current message.
  while (!win32::quitRequested) {
    // Wide: a message taken with the "A" call carries its characters in the
    // ANSI code page, so every letter outside it would reach the page as "?".
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      // WM_QUIT from elsewhere ends the loop as the application's own does.
      win32::quitRequested = true;
      break;
    }
    win32::HandleMessage(msg);
  }
}

void QuitLoop() {
  if (win32::quitRequested) return;
  win32::quitRequested = true;
  ::PostQuitMessage(0);
}

}  // namespace vcl::backend
