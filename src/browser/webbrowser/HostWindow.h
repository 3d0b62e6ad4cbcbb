// The container window that holds the control: a direct child of the form,
// which sizes it over its client area; the control follows the container.
#pragma once

#include <windows.h>

namespace browser::webbrowser {

class HostWindowClient {
 public:
  virtual void HostResized(RECT client) = 0;
  virtual void HostFocused() = 0;

 protected:
  ~HostWindowClient() = default;
};

// A visible child of `parent` over its whole client area. Throws Exception
// when the system cannot make it.
HWND CreateHostWindow(HWND parent);
// Where the container reports its size and focus; nullptr for nowhere.
void SetHostWindowClient(HWND host, HostWindowClient* client);

}  // namespace browser::webbrowser
