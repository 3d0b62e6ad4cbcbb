#include "vcl/win32/WindowPeer.h"

#include <commctrl.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "text/Translate.h"
#include "vcl/win32/Dpi.h"
#include "vcl/win32/Icon.h"
#include "vcl/win32/WideText.h"

namespace vcl::win32 {
namespace {

// The name a form without a class name of its own gets.
constexpr char kDefaultClassName[] = "TForm";
constexpr UINT_PTR kChildWatchId = 0x4357;  // "CW"

std::vector<Win32WindowPeer*>& LivePeers() {
  static std::vector<Win32WindowPeer*> peers;
  return peers;
}

HINSTANCE Instance() { return ::GetModuleHandleA(nullptr); }

BOOL CALLBACK TakeFirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
  *reinterpret_cast<LPCSTR*>(found) = name;
  return FALSE;
}

// The program's own icon: the first icon group of the executable, as the
// shell shows it; the system's default when it has none.
HICON ProgramIcon() {
  LPCSTR name = nullptr;
  ::EnumResourceNamesA(Instance(), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, TakeFirstName,
                       reinterpret_cast<LONG_PTR>(&name));
  HICON icon = name != nullptr ? ::LoadIconA(Instance(), name) : nullptr;
  return icon != nullptr ? icon
                         : ::LoadIconA(nullptr, MAKEINTRESOURCEA(32512) /* IDI_APPLICATION */);
}

// Each form class once per process; only this program registers its names.
// The classes are wide, so that the characters typed into a form (WM_CHAR)
// arrive in UTF-16, whatever the system's code page.
void RegisterFormClass(const std::string& name, WNDPROC procedure) {
  static std::set<std::string> registered;
  if (registered.count(name) != 0) return;
  const std::wstring wideName = Wide(name);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // A resize moves the centred picture: the whole surface is drawn again.
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = Instance();
  windowClass.hIcon = ProgramIcon();
  windowClass.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
  windowClass.hbrBackground = nullptr;  // the form's colour, in WM_ERASEBKGND
  windowClass.lpszClassName = wideName.c_str();
  if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Exception(
        text::Format(_("The window class {name} cannot be registered"), {{"name", name}}));
  registered.insert(name);
}

struct FrameStyle {
  DWORD style;
  DWORD exStyle;
};

FrameStyle StyleOf(TFormBorderStyle border) {
  switch (border) {
    case bsNone:
      return {WS_POPUP, 0};
    case bsSingle:
      // Moved, minimized, maximized and closed, but not resized by dragging.
      return {WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0};
    case bsDialog:
      return {WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME};
    case bsSizeable:
    default:
      return {WS_OVERLAPPEDWINDOW, 0};
  }
}

struct Placement {
  int left = CW_USEDEFAULT;
  int top = CW_USEDEFAULT;
  int width = CW_USEDEFAULT;
  int height = CW_USEDEFAULT;
};

// The window's outer rectangle for the form's client size and position; the
// form's sizes are at 96 DPI, the window is at `dpi`.
Placement PlaceWindow(const TForm& form, const FrameStyle& frame, UINT dpi) {
  Placement place;
  if (form.ClientWidth <= 0 || form.ClientHeight <= 0) return place;
  RECT outer{0, 0, ScaleToDpi(form.ClientWidth, dpi), ScaleToDpi(form.ClientHeight, dpi)};
  AdjustForDpi(outer, frame.style, frame.exStyle, dpi);
  place.width = outer.right - outer.left;
  place.height = outer.bottom - outer.top;
  if (form.Position == poDesktopCenter) {
    // The desktop spans every monitor.
    place.left = ::GetSystemMetrics(SM_XVIRTUALSCREEN) +
                 (::GetSystemMetrics(SM_CXVIRTUALSCREEN) - place.width) / 2;
    place.top = ::GetSystemMetrics(SM_YVIRTUALSCREEN) +
                (::GetSystemMetrics(SM_CYVIRTUALSCREEN) - place.height) / 2;
  } else if (form.Position == poScreenCenter) {
    place.left = (::GetSystemMetrics(SM_CXSCREEN) - place.width) / 2;
    place.top = (::GetSystemMetrics(SM_CYSCREEN) - place.height) / 2;
  }
  return place;
}

}  // namespace

Win32WindowPeer::Win32WindowPeer(TForm& form) : form_(form) { LivePeers().push_back(this); }

Win32WindowPeer::~Win32WindowPeer() {
  auto& peers = LivePeers();
  peers.erase(std::remove(peers.begin(), peers.end(), this), peers.end());
  if (window_ != nullptr) {
    // What the window says while it goes is no longer the form's business.
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
    window_ = nullptr;
  }
  if (background_ != nullptr) ::DeleteObject(background_);
  if (smallIcon_ != nullptr) ::DestroyIcon(smallIcon_);
}

const std::vector<Win32WindowPeer*>& Win32WindowPeer::All() { return LivePeers(); }

void Win32WindowPeer::WatchChildren(std::function<void()> changed) {
  childrenChanged_ = std::move(changed);
  if (childrenChanged_ == nullptr || window_ == nullptr) return;
  for (HWND child = ::GetWindow(window_, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT))
    WatchChild(child);
  ChildrenChanged();
}

bool Win32WindowPeer::MiddleCovered() const {
  if (window_ == nullptr) return false;
  RECT client{};
  ::GetClientRect(window_, &client);
  const POINT middle{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  HWND found = ::ChildWindowFromPointEx(window_, middle, CWP_SKIPINVISIBLE);
  return found != nullptr && found != window_;
}

// The children tell their own showing and moving (WM_WINDOWPOSCHANGED), the
// form only their making and going: each child is watched from its making on.
// Watching a child twice installs nothing more.
void Win32WindowPeer::WatchChild(HWND child) {
  ::SetWindowSubclass(child, OnChildMessage, kChildWatchId, 0);
}

void Win32WindowPeer::ChildrenChanged() {
  if (childrenChanged_ == nullptr) return;
  // The watcher may end the watch.
  const std::function<void()> changed = childrenChanged_;
  vcl::RaiseEvent(changed);
}

LRESULT CALLBACK Win32WindowPeer::OnChildMessage(HWND child, UINT msg, WPARAM wParam, LPARAM lParam,
                                                 UINT_PTR, DWORD_PTR) {
  if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(child, OnChildMessage, kChildWatchId);
  const LRESULT result = ::DefSubclassProc(child, msg, wParam, lParam);
  if (msg == WM_WINDOWPOSCHANGED) {
    // By the parent's handle: a peer that has gone is no longer among them.
    HWND parent = ::GetParent(child);
    for (Win32WindowPeer* peer : std::vector<Win32WindowPeer*>(LivePeers())) {
      if (parent != nullptr && peer->window_ == parent) peer->ChildrenChanged();
    }
  }
  return result;
}

HWND Win32WindowPeer::Handle() {
  if (window_ == nullptr) Create();
  return window_;
}

void Win32WindowPeer::Create() {
  const std::string className =
      form_.WindowClassName.empty() ? kDefaultClassName : form_.WindowClassName;
  RegisterFormClass(className, WindowProc);
  const FrameStyle frame = StyleOf(form_.BorderStyle);
  const Placement place = PlaceWindow(form_, frame, kDesignDpi);
  if (background_ == nullptr) background_ = ::CreateSolidBrush(form_.Color);
  // The window procedure learns of the peer at WM_NCCREATE and sets window_.
  HWND window =
      ::CreateWindowExW(frame.exStyle, Wide(className).c_str(), Wide(form_.Caption).c_str(),
                        frame.style | WS_CLIPCHILDREN, place.left, place.top, place.width,
                        place.height, nullptr, nullptr, Instance(), this);
  if (window == nullptr)
    throw Exception(
        text::Format(_("The window {name} cannot be created"), {{"name", form_.Caption}}));
  window_ = window;
  // Only now is the monitor known, and with it the scale: the design size is
  // scaled to it before the window first shows.
  dpi_ = WindowDpi(window_);
  if (dpi_ != kDesignDpi) {
    const Placement scaled = PlaceWindow(form_, frame, dpi_);
    if (scaled.width != CW_USEDEFAULT) {
      const UINT keepPlace = scaled.left == CW_USEDEFAULT ? SWP_NOMOVE : 0;
      ::SetWindowPos(window_, nullptr, scaled.left, scaled.top, scaled.width, scaled.height,
                     SWP_NOZORDER | SWP_NOACTIVATE | keepPlace);
    }
  }
  if (smallIcon_ == nullptr) smallIcon_ = IconFromPng(form_.Icon);
  if (smallIcon_ != nullptr)
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  HICON big = ApplicationIcon() != nullptr ? ApplicationIcon() : smallIcon_;
  if (big != nullptr) SetBigIcon(big);
  ChildrenChanged();
}

void Win32WindowPeer::SetBigIcon(HICON icon) {
  if (window_ != nullptr)
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

void Win32WindowPeer::Show() {
  HWND window = Handle();
  const bool first = !shown_;
  int command = SW_SHOW;
  if (first) {
    // As set before the showing; otherwise as the program was started.
    command = designState_ == wsMaximized   ? SW_SHOWMAXIMIZED
              : designState_ == wsMinimized ? SW_SHOWMINIMIZED
                                            : SW_SHOWDEFAULT;
  }
  shown_ = true;
  const int notifiedBefore = resizeNotifications_;
  ::ShowWindow(window, command);
  ::UpdateWindow(window);
  // The resize event comes with the first showing, whether or not the system
  // sent a WM_SIZE for it (the window's size was known since its creation).
  // ShowWindow re-enters the window procedure, which counts the WM_SIZE it gets.
  // cppcheck-suppress knownConditionTrueFalse
  if (first && resizeNotifications_ == notifiedBefore) {
    ++resizeNotifications_;
    form_.NotifyResize();
  }
}

TWindowState Win32WindowPeer::WindowState() const {
  if (window_ == nullptr || !shown_) return designState_;
  if (::IsIconic(window_)) return wsMinimized;
  if (::IsZoomed(window_)) return wsMaximized;
  return wsNormal;
}

void Win32WindowPeer::SetWindowState(TWindowState state) {
  if (!shown_) {
    designState_ = state;
    return;
  }
  switch (state) {
    case wsMaximized:
      ::ShowWindow(Handle(), SW_MAXIMIZE);
      break;
    case wsMinimized:
      ::ShowWindow(Handle(), SW_MINIMIZE);
      break;
    case wsNormal:
      // Back from the taskbar first, which may bring it back maximized; then
      // down from maximized.
      if (::IsIconic(Handle())) ::ShowWindow(Handle(), SW_RESTORE);
      if (::IsZoomed(Handle())) ::ShowWindow(Handle(), SW_RESTORE);
      break;
  }
}

void Win32WindowPeer::Restore() {
  // Exactly what the system's SC_RESTORE does: back from the taskbar to the
  // state before, or from maximized to normal.
  ::DefWindowProcW(Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
}

void Win32WindowPeer::BringToFront(const std::string&) { ::SetForegroundWindow(Handle()); }

void Win32WindowPeer::FocusControl(TWinControl& control) {
  HWND target = control.Handle();
  if (target == nullptr || !::IsWindow(target)) return;
  focus_ = target;
  ::SetFocus(target);
}

void Win32WindowPeer::AddPainter(Painter* painter) {
  painters_.push_back(painter);
  Repaint();
}

void Win32WindowPeer::RemovePainter(Painter* painter) {
  painters_.erase(std::remove(painters_.begin(), painters_.end(), painter), painters_.end());
  Repaint();
}

void Win32WindowPeer::Repaint() {
  if (window_ != nullptr) ::InvalidateRect(window_, nullptr, TRUE);
}

LRESULT CALLBACK Win32WindowPeer::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* peer = static_cast<Win32WindowPeer*>(
        reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    peer->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
  }
  auto* peer = reinterpret_cast<Win32WindowPeer*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (peer == nullptr) return ::DefWindowProcW(window, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    peer->window_ = nullptr;
    return ::DefWindowProcW(window, msg, wParam, lParam);
  }
  return peer->OnMessage(msg, wParam, lParam);
}

LRESULT Win32WindowPeer::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Every message reaches the form's Dispatch once; what an error leaves goes to
  // the standard error report, never through the system's call.
  TMessage message{msg, wParam, lParam, 0};
  vcl::RaiseEvent([&] { form_.Dispatch(&message); });
  switch (msg) {
    case WM_SIZE:
      OnSize(wParam, LOWORD(lParam), HIWORD(lParam));
      ChildrenChanged();
      break;
    case WM_PARENTNOTIFY:
      // Also sent for the children's own children (the page's windows): only
      // the form's direct children lie over its surface.
      if (LOWORD(wParam) == WM_CREATE && childrenChanged_ != nullptr &&
          ::GetParent(reinterpret_cast<HWND>(lParam)) == window_) {
        WatchChild(reinterpret_cast<HWND>(lParam));
        ChildrenChanged();
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        // The control that had the focus gets it back when the window does.
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(window_, focus)) focus_ = focus;
      } else if (HIWORD(wParam) == 0) {
        // Not while minimized: a program started minimized is activated when
        // the user brings the window back.
        form_.NotifyFocusIn();
      }
      break;
    case WM_SETFOCUS:
      if (RestoreFocus()) return 0;
      break;
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(window_, &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, background_);
      return 1;
    }
    case WM_PAINT:
      Paint();
      return 0;
    case kDpiChangedMessage:
      OnDpiChanged(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      // The form decided in its Dispatch (TForm::Close): the main form ends the
      // application and its window stays until the form goes.
      return message.Result;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_RESTORE:
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
        case SC_CLOSE:
          // The form's Dispatch carried these out; the system's own handling
          // would do them twice (SC_CLOSE would close the form again).
          return message.Result;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window_, msg, wParam, lParam);
}

void Win32WindowPeer::OnDpiChanged(UINT dpi, const RECT* suggested) {
  if (dpi != 0) dpi_ = dpi;
  // The system's rectangle keeps the window where the user put it, at the new
  // scale; the children follow in WM_SIZE.
  if (suggested != nullptr)
    ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  Repaint();
}

void Win32WindowPeer::OnSize(WPARAM kind, int width, int height) {
  // A minimized window has no client area to lay out.
  if (kind != SIZE_MINIMIZED) LayOutChildren(width, height);
  if (!shown_) return;  // a window that never showed has not been resized by anyone
  ++resizeNotifications_;
  form_.NotifyResize();
}

void Win32WindowPeer::LayOutChildren(int width, int height) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(window_, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  for (HWND child : children)
    ::SetWindowPos(child, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WindowPeer::Paint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(window_, &paint);
  if (dc == nullptr) return;
  RECT client;
  ::GetClientRect(window_, &client);
  for (Painter* painter : std::vector<Painter*>(painters_))
    painter->Paint(dc, client.right - client.left, client.bottom - client.top);
  ::EndPaint(window_, &paint);
}

bool Win32WindowPeer::RestoreFocus() {
  // By handle, not through the control: while the form destroys its
  // components the control may be gone, and its window with it.
  HWND target = focus_;
  if (target == nullptr || !::IsWindow(target) || !::IsChild(window_, target) ||
      !::IsWindowVisible(target))
    return false;
  ::SetFocus(target);
  return true;
}

}  // namespace vcl::win32

std::unique_ptr<vcl::backend::WindowPeer> vcl::backend::CreateWindowPeer(TForm& form) {
  return std::make_unique<win32::Win32WindowPeer>(form);
}
