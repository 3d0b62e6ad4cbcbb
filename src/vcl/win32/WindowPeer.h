// The Win32 window of a form. Other layers' Windows backends (the browser
// control, drops) reach the native window through Handle().
//
// Every control on a form is client-aligned: on each WM_SIZE the form lays each
// of its direct child windows over its whole client area. Windowless controls
// (the picture) draw on the form's own surface in its WM_PAINT, under the child
// windows (the form clips its children).
#pragma once

#include <functional>
#include <vector>

#include "vcl/Backend.h"

namespace vcl::win32 {

// Something drawn on the form's surface, in the order added.
class Painter {
 public:
  virtual ~Painter() = default;
  virtual void Paint(HDC dc, int clientWidth, int clientHeight) = 0;
};

class Win32WindowPeer final : public backend::WindowPeer {
 public:
  explicit Win32WindowPeer(TForm& form);
  ~Win32WindowPeer() override;

  // Makes the window on first use, from the form's settings at that moment.
  HWND Handle() override;
  void Show() override;
  TWindowState WindowState() const override;
  void SetWindowState(TWindowState state) override;
  void Restore() override;
  // The token is Linux's: a start that may set the foreground allows it here.
  void BringToFront(const std::string& activationToken) override;
  void FocusControl(TWinControl& control) override;

  // The window if it was made, without making it.
  HWND ExistingHandle() const { return window_; }
  TForm& Form() const { return form_; }
  void AddPainter(Painter* painter);
  void RemovePainter(Painter* painter);
  // Draws the form's surface again (the painters) when the window exists.
  void Repaint();
  // The scale of the window's monitor, 96 at 100 %.
  UINT Dpi() const { return dpi_; }
  // Gives the window its big (taskbar) icon; the peer does not own it.
  void SetBigIcon(HICON icon);
  // `changed` runs once the window is made and whenever one of its child
  // windows is made, shows, hides, moves or goes: what lies over the form's
  // surface may have changed. One watcher; nullptr ends the watch.
  void WatchChildren(std::function<void()> changed);
  // Whether a shown child window lies over the middle of the client area,
  // where the picture is drawn.
  [[nodiscard]] bool MiddleCovered() const;

  // Every live peer, for the application-wide settings (its icon).
  static const std::vector<Win32WindowPeer*>& All();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK OnChildMessage(HWND child, UINT msg, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);
  void WatchChild(HWND child);
  void ChildrenChanged();
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void Create();
  void OnSize(WPARAM kind, int width, int height);
  void OnDpiChanged(UINT dpi, const RECT* suggested);
  void LayOutChildren(int width, int height);
  void Paint();
  // Gives the focus that came to the form to the control that last had it.
  bool RestoreFocus();

  TForm& form_;
  HWND window_ = nullptr;
  HBRUSH background_ = nullptr;
  HICON smallIcon_ = nullptr;  // the form's own, owned
  std::vector<Painter*> painters_;
  std::function<void()> childrenChanged_;
  HWND focus_ = nullptr;  // the control window that has or last had the focus
  // Before the first showing: how the window is to show.
  TWindowState designState_ = wsNormal;
  bool shown_ = false;
  int resizeNotifications_ = 0;
  UINT dpi_ = 96;
};

}  // namespace vcl::win32
