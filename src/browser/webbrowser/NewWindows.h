// Windows that pages open (window.open, target=_blank, Ctrl+N, "Open in New
// Window"). A page of the local web application opens in a window of the
// launcher whose control is handed back to the engine, so that window.opener
// and scripts that write into the new window work; its navigations pass the
// same policy as the main window's. Another web host opens in the desktop's
// browser; anything else opens nowhere. One act of the user opens one window.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/webbrowser/EventSink.h"
#include "policy/NewWindowRule.h"

namespace browser::webbrowser {

class PopupWindow;

class NewWindows final : public WindowEvents {
 public:
  // Tells the program of an address about to open; true when it may go on.
  using Announce = std::function<bool(const std::u16string& url)>;
  using OpenOutside = std::function<void(const std::u16string& url)>;

  // `opener` is a window inside the launcher's main window (for its icon).
  // `openOutside` defaults to the shell's "open".
  NewWindows(HWND opener, Announce announce, OpenOutside openOutside = {});
  // Closes the windows still open: they end with the control that opened them.
  ~NewWindows();
  NewWindows(const NewWindows&) = delete;
  NewWindows& operator=(const NewWindows&) = delete;

  IDispatch* NewWindow(const std::u16string& url, unsigned long flags) override;

  std::size_t Count() const { return windows_.size(); }
  // The top-level window and the control's Application object (one
  // reference) of open window `index`.
  HWND Window(std::size_t index) const;
  IDispatch* Application(std::size_t index) const;

  // For the windows: their navigations, and their end.
  bool AnnounceFromWindow(const std::u16string& url) const;
  void Close(const PopupWindow* window);
  HICON Icon() const;

 private:
  // The windows' keys pass their controls' accelerators (Tab, the clipboard
  // keys) on their way from the thread's queue: the program's own routing
  // knows the main window alone. Hooked while windows are open.
  static LRESULT CALLBACK KeyHook(int code, WPARAM removed, LPARAM message);
  void Hook();
  void Unhook();

  HWND opener_;
  Announce announce_;
  OpenOutside openOutside_;
  policy::NewWindowGate gate_;
  std::vector<std::unique_ptr<PopupWindow>> windows_;
  HHOOK keyHook_ = nullptr;
};

// The shell's "open" for a web address: the desktop's browser.
void OpenInDesktopBrowser(const std::u16string& url);

}  // namespace browser::webbrowser
