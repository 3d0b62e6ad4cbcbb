/*
 * Makes the child window that holds the control and reports its size and focus changes to a
 * client. The window procedure finds that client through a pointer in the window's user data, so
 * the window itself owns nothing. Until SetHostWindowClient stores one, as during creation, both
 * messages are swallowed without effect. The pointer is not counted or checked: pass nullptr
 * before the client goes away.
 */
#include "browser/webbrowser/HostWindow.h"

#include <string>

#include "browser/webbrowser/PropertyRead.h"
#include "vcl/SysUtils.h"

namespace browser::webbrowser {
namespace {

constexpr char kClassName[] = "OstrelBrowserHost";

HostWindowClient* ClientOf(HWND window) {
  return reinterpret_cast<HostWindowClient*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (HostWindowClient* client = ClientOf(window)) {
        // WM_SIZE packs the new client size into lParam, width in the low word: 0x02580320 gives
        // {0, 0, 800, 600}.
        RECT area{0, 0, LOWORD(lParam), HIWORD(lParam)};
        client->HostResized(area);
      }
      return 0;
    case WM_SETFOCUS:
      // Focus given to the container (a click on it, the form's focus) belongs
      // to the page inside.
      if (HostWindowClient* client = ClientOf(window)) client->HostFocused();
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void RegisterHostClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = HostProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  // The class outlives any one window, so a second call finds it registered; that counts as
  // success.
  if (RegisterClassExA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Exception(ErrorText(HRESULT_FROM_WIN32(GetLastError()), nullptr));
}

}  // namespace

HWND CreateHostWindow(HWND parent) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterHostClass(instance);
  // Zeroed first: if GetClientRect fails, the container starts at size 0 by 0.
  RECT area{};
  GetClientRect(parent, &area);
  HWND host = CreateWindowExA(
      0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
      area.right - area.left, area.bottom - area.top, parent, nullptr, instance, nullptr);
  if (host == nullptr) throw Exception(ErrorText(HRESULT_FROM_WIN32(GetLastError()), nullptr));
  return host;
}

void SetHostWindowClient(HWND host, HostWindowClient* client) {
  SetWindowLongPtrA(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(client));
}

}  // namespace browser::webbrowser
