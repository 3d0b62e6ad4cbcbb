// GetDpiForWindow and AdjustWindowRectExForDpi are Windows 10's: they are looked
// up at run time, so that the program still starts on Windows 7 and 8, where
// every window has the system's DPI.
#include "vcl/win32/Dpi.h"

namespace vcl::win32 {
namespace {

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

template <typename Call>
Call User32Call(const char* name) {
  HMODULE user32 = ::GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return nullptr;
  // The system's own signature, as documented for the name.
  return reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

UINT SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) return kDesignDpi;
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
  static const auto getDpiForWindow = User32Call<GetDpiForWindowCall>("GetDpiForWindow");
  if (getDpiForWindow != nullptr && window != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi != 0) return dpi;
  }
  return SystemDpi();
}

int ScaleToDpi(int value, UINT dpi) {
  return ::MulDiv(value, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

void AdjustForDpi(RECT& client, DWORD style, DWORD exStyle, UINT dpi) {
  static const auto adjustForDpi =
      User32Call<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr && adjustForDpi(&client, style, FALSE, exStyle, dpi) != FALSE) return;
  ::AdjustWindowRectEx(&client, style, FALSE, exStyle);
}

}  // namespace vcl::win32
