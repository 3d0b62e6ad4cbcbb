/*
 * Creates one message-only window on first use and turns what arrives there into calls: a due
 * notice delivers the next queued message, WM_TIMER the tick of the timer whose id is in wParam.
 */
#include "vcl/win32/MessageWindow.h"

#include "text/Translate.h"
#include "vcl/Forms.h"

namespace vcl::win32 {
namespace {

constexpr char kClassName[] = "VclMessageWindow";

LRESULT CALLBACK MessageWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kQueuedMessageDue:
      // An exception must not unwind through the system's dispatch call, so the delivery runs
      // inside RaiseEvent.
      vcl::RaiseEvent(DeliverNextQueuedMessage);
      return 0;
    case WM_TIMER:
      vcl::RaiseEvent([wParam] { DeliverTimerTick(wParam); });
      return 0;
    default:
      return ::DefWindowProcA(window, msg, wParam, lParam);
  }
}

HWND Make() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = MessageWindowProc;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kClassName;
  // If creating the window fails, the class stays registered; the next call then finds it here and
  // goes on.
  if (::RegisterClassExA(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Exception(_("The message window cannot be registered"));
  HWND window = ::CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
  if (window == nullptr) throw Exception(_("The message window cannot be created"));
  return window;
}

}  // namespace

HWND MessageWindow() {
  static HWND window = nullptr;
  if (window == nullptr) window = Make();
  return window;
}

}  // namespace vcl::win32
