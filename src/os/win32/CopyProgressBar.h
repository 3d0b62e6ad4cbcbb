// A slim bar along the foot of a window's client area: what the copies are
// doing (a line of text, a progress control) with a Cancel button; afterwards,
// which items were not copied and why. It is a child of the window, which it
// shares with the window's other children: they are laid out above it.
//
// Screen readers read the bar as a status bar, its progress control with its
// name, value and the bar's line; the keyboard reaches its button: F6 from the
// page (as in browsers, between their panes and the page) moves the focus to
// it, Enter or Space presses it, and F6, Tab or Escape take the focus back.
#pragma once

#include <functional>
#include <string>

#include "win/WinTypes.h"

namespace os::win32 {

class CopyProgressBar {
 public:
  explicit CopyProgressBar(std::function<void()> cancel);
  ~CopyProgressBar();
  CopyProgressBar(const CopyProgressBar&) = delete;
  CopyProgressBar& operator=(const CopyProgressBar&) = delete;

  // The window at whose foot the bar shows; the bar is made there on first show.
  void SetHost(HWND window);
  [[nodiscard]] HWND Host() const { return host_; }
  // `fraction` of the bytes, or below 0 when their total is not known.
  void ShowProgress(const std::wstring& text, double fraction);
  // Stays until dismissed or for a few seconds.
  void ShowReport(const std::wstring& text);
  void Hide();
  [[nodiscard]] bool Visible() const;
  [[nodiscard]] bool Reporting() const { return reporting_; }
  // The host's children as its layout leaves them (each over the whole client
  // area), made room for the bar: called after every resize of the host.
  void LayOut();
  // The font and sizes again, after the host moved to a monitor of another scale.
  void UpdateScale();

 private:
  bool Build();
  void Show();
  void ArrangeParts(int width, int height);
  void DescribeParts();
  void PressButton();
  void WatchKeys(bool watch);
  // True when `key` was the bar's to act on.
  bool OnKey(const MSG& key);
  void ReturnFocus();
  [[nodiscard]] bool HasFocus() const;
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam);

  std::function<void()> cancel_;
  HWND host_ = nullptr;
  HWND bar_ = nullptr;
  HWND label_ = nullptr;
  HWND progress_ = nullptr;
  HWND button_ = nullptr;
  HFONT font_ = nullptr;
  HHOOK keyHook_ = nullptr;
  HWND returnFocusTo_ = nullptr;  // where F6 came from
  int lineHeight_ = 16;
  double fraction_ = 0;
  bool reporting_ = false;
};

}  // namespace os::win32
