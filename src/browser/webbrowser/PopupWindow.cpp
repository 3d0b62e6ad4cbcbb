/*
 * Runs one top-level window around a browser control of its own. Events from the control arrive
 * through the two interfaces the class implements: navigations and new-window requests go on to
 * the owning NewWindows, while titles and size requests change the window here. Window messages go
 * the other way, from WindowProc to the peer, through the object pointer in the window's user
 * data. A close by the page or the user arrives as WM_CLOSE, on which the owner drops the object
 * and the destructor takes down control and window.
 */
#include "browser/webbrowser/PopupWindow.h"

#include <algorithm>

#include "browser/webbrowser/NewWindows.h"
#include "browser/webbrowser/PropertyRead.h"
#include "browser/webbrowser/WebBrowserPeer.h"
#include "vcl/SysUtils.h"

namespace browser::webbrowser {
namespace {

constexpr wchar_t kClassName[] = L"OstrelPageWindow";
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
constexpr int kSmallest = 100;
// Used both to compute the outer size and to create the window; the two must agree for the client
// area to come out right.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Exception(ErrorText(HRESULT_FROM_WIN32(GetLastError()), nullptr));
}

// Relies on wchar_t being 16 bits wide, as on Windows. The result points into `text` and is good
// only while that string lives unchanged.
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The work area of the screen the window is on.
RECT WorkArea(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

}  // namespace

PopupWindow::PopupWindow(NewWindows& owner, const std::u16string& url) : owner_(owner) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass(instance, WindowProc);
  RECT frame{0, 0, kDefaultWidth, kDefaultHeight};
  // Grows the rectangle so that the client area, not the frame, is 800 by 600. Its left and top
  // turn negative, hence the differences below.
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  const std::u16string title = url.empty() ? u"about:blank" : url;
  window_ = CreateWindowExW(0, kClassName, Wide(title), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            instance, nullptr);
  if (window_ == nullptr) throw Exception(ErrorText(HRESULT_FROM_WIN32(GetLastError()), nullptr));
  try {
    peer_ = std::make_unique<WebBrowserPeer>(static_cast<BrowserEvents&>(*this), window_,
                                             static_cast<WindowEvents*>(this));
  } catch (...) {
    // The destructor does not run when a constructor throws, so the window has to be destroyed by
    // hand here.
    DestroyWindow(window_);
    throw;
  }
  peer_->PrepareAsNewWindow();
  // Set only once peer_ exists, since WindowProc uses it unchecked; earlier messages get the
  // default handling. Showing the window comes later still, so that its first size and focus
  // messages reach the control.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (HICON icon = owner_.Icon()) {
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  ShowWindow(window_, SW_SHOWNORMAL);
}

PopupWindow::~PopupWindow() {
  // Cleared first, so that messages sent during the teardown get the default handling instead of
  // reaching a half-destroyed object. The active object and the control are then released while
  // their window still exists.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  if (active_ != nullptr) active_->Release();
  peer_.reset();
  DestroyWindow(window_);
}

IDispatch* PopupWindow::Application() { return peer_->Application(); }

bool PopupWindow::TranslateKey(MSG& message) {
  // As for the main window: keys the control moves by itself, or that would
  // act twice, are left to its window.
  switch (message.wParam) {
    case VK_UP:
    case VK_DOWN:
    case VK_BACK:
    case VK_LEFT:
    case VK_RIGHT:
      return false;
    default:
      break;
  }
  if (active_ == nullptr) {
    IDispatch* application = Application();
    if (application == nullptr) return false;
    // The reference gained here is kept for later keys and released in the destructor. On failure
    // active_ stays null, and the next key tries again.
    application->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active_));
    application->Release();
    if (active_ == nullptr) return false;
  }
  return active_->TranslateAccelerator(&message) == S_OK;
}

IDispatch* PopupWindow::NewWindow(const std::u16string& url, unsigned long flags) {
  // Requests from this window's page go to the same owner, so they share its gate and its list
  // with those of the main window.
  return owner_.NewWindow(url, flags);
}

void PopupWindow::TitleChange(const std::u16string& title) {
  if (!title.empty()) SetWindowTextW(window_, Wide(title));
}

void PopupWindow::WindowSet(Placement what, long value) {
  // The page asks for its view's size and the window's place; the window
  // stays whole on its screen, and not so small that it cannot be seen.
  const RECT work = WorkArea(window_);
  RECT outer{};
  GetWindowRect(window_, &outer);
  RECT client{};
  GetClientRect(window_, &client);
  // What the frame adds to the view: an outer width of 816 around a client width of 800 gives 16,
  // so a page asking for 400 gets a window 416 wide.
  const LONG border = (outer.right - outer.left) - client.right;
  const LONG caption = (outer.bottom - outer.top) - client.bottom;
  LONG width = outer.right - outer.left;
  LONG height = outer.bottom - outer.top;
  LONG left = outer.left;
  LONG top = outer.top;
  switch (what) {
    case Placement::kWidth:
      // The limits apply to the outer size: on a work area 1920 wide, a request for 10 ends at 100
      // and one for 5000 at 1920.
      width = std::clamp<LONG>(value + border, kSmallest, work.right - work.left);
      break;
    case Placement::kHeight:
      height = std::clamp<LONG>(value + caption, kSmallest, work.bottom - work.top);
      break;
    case Placement::kLeft:
      left = value;
      break;
    case Placement::kTop:
      top = value;
      break;
  }
  // Both positions are checked on each call, so a window that grows is also pulled back onto the
  // screen. With a work area from 0 to 1920 and a width of 416, a left of 1800 becomes 1504. The
  // inner max keeps the upper bound from falling below the lower, which std::clamp requires; a
  // window wider than the area sits at its left edge.
  left = std::clamp<LONG>(left, work.left, std::max<LONG>(work.left, work.right - width));
  top = std::clamp<LONG>(top, work.top, std::max<LONG>(work.top, work.bottom - height));
  SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool PopupWindow::BeforeNavigate2(const std::u16string& url) {
  return owner_.AnnounceFromWindow(url);
}

void PopupWindow::WindowClosing(bool) {
  // Not from within the control's own call: the control must outlive it.
  PostMessageW(window_, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK PopupWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<PopupWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      MoveWindow(self->peer_->Handle(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      self->peer_->Focus();
      return 0;
    // Left to DefWindowProcW, this would destroy the window but leave the object in the owner's
    // list with a dead handle.
    case WM_CLOSE:
      // Ends the window and `self` with it; nothing of it is touched after.
      self->owner_.Close(self);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace browser::webbrowser
