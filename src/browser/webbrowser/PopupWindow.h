// One window a page opened: a top-level window of the launcher holding a
// control of its own. Its title follows the page; the page may size and place
// it within the screen, and close it, which closes it alone.
#pragma once

#include <oleidl.h>
#include <windows.h>

#include <memory>
#include <string>

#include "browser/webbrowser/EventSink.h"

namespace browser::webbrowser {

class NewWindows;
class WebBrowserPeer;

class PopupWindow final : private BrowserEvents, public WindowEvents {
 public:
  // Shown at once, with the address as its title until the page has one.
  // Throws Exception when the window or its control cannot be made.
  PopupWindow(NewWindows& owner, const std::u16string& url);
  ~PopupWindow();
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  HWND Handle() const { return window_; }
  // The control's Application object, one reference; nullptr when it has none.
  IDispatch* Application();
  // A key message for a window inside this one (IsChild of Handle), offered to the control's
  // accelerators as the main window's keys are; true when the control took it.
  bool TranslateKey(MSG& message);

  IDispatch* NewWindow(const std::u16string& url, unsigned long flags) override;
  void TitleChange(const std::u16string& title) override;
  void WindowSet(Placement what, long value) override;

 private:
  bool BeforeNavigate2(const std::u16string& url) override;
  void DocumentComplete(const std::u16string&) override {}
  void WindowClosing(bool isChildWindow) override;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  NewWindows& owner_;
  HWND window_ = nullptr;
  std::unique_ptr<WebBrowserPeer> peer_;
  IOleInPlaceActiveObject* active_ = nullptr;
};

}  // namespace browser::webbrowser
