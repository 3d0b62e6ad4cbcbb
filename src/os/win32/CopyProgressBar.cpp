#include "os/win32/CopyProgressBar.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "os/win32/Accessible.h"
#include "os/win32/Utf8.h"
#include "text/Translate.h"

namespace os::win32 {
namespace {

constexpr wchar_t kClassName[] = L"OstrelCopyBar";
constexpr UINT_PTR kReportTimer = 1;
// Long enough to read a few lines; the bar can be put away before.
constexpr UINT kReportMs = 8000;
constexpr int kProgressSteps = 1000;
constexpr int kButtonId = 1;

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

// The bars that watch the thread's keys: those shown.
std::vector<CopyProgressBar*>& KeyWatchers() {
  static std::vector<CopyProgressBar*> bars;
  return bars;
}

bool IsSelfOrChild(HWND parent, HWND window) {
  return window != nullptr && parent != nullptr &&
         (window == parent || ::IsChild(parent, window) != FALSE);
}

std::wstring TextOf(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

bool RegisterBarClass(WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = Instance();
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  return ::RegisterClassExW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The message font at the scale of the monitor `window` is on: Windows 10
// (1607) and later tell it per monitor; before, the system's one scale.
bool MessageFontFor(HWND window, NONCLIENTMETRICSW& metrics) {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  using MetricsForDpi = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
  HMODULE user = ::GetModuleHandleW(L"user32.dll");
  const auto dpiFor = user == nullptr ? nullptr
                                      : reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(
                                            ::GetProcAddress(user, "GetDpiForWindow")));
  const auto metricsFor = user == nullptr
                              ? nullptr
                              : reinterpret_cast<MetricsForDpi>(reinterpret_cast<void*>(
                                    ::GetProcAddress(user, "SystemParametersInfoForDpi")));
  if (dpiFor != nullptr && metricsFor != nullptr) {
    const UINT dpi = dpiFor(window);
    if (dpi != 0 && metricsFor(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
      return true;
  }
  return ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != FALSE;
}

}  // namespace

CopyProgressBar::CopyProgressBar(std::function<void()> cancel) : cancel_(std::move(cancel)) {}

CopyProgressBar::~CopyProgressBar() {
  WatchKeys(false);
  if (bar_ != nullptr && ::IsWindow(bar_)) {
    ::SetWindowLongPtrW(bar_, GWLP_USERDATA, 0);
    ::DestroyWindow(bar_);
  }
  if (font_ != nullptr) ::DeleteObject(font_);
}

void CopyProgressBar::SetHost(HWND window) {
  if (window == host_) return;
  WatchKeys(false);
  returnFocusTo_ = nullptr;
  if (bar_ != nullptr && ::IsWindow(bar_)) {
    ::SetWindowLongPtrW(bar_, GWLP_USERDATA, 0);
    ::DestroyWindow(bar_);
  }
  bar_ = nullptr;
  host_ = window;
}

bool CopyProgressBar::Build() {
  if (bar_ != nullptr && ::IsWindow(bar_)) return true;
  bar_ = nullptr;
  if (host_ == nullptr || !::IsWindow(host_)) return false;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  if (!RegisterBarClass(WindowProc)) return false;
  // Hidden until shown; above its siblings, so that nothing the host lays out
  // late covers it.
  // A control parent: dialog navigation treats its button as the host's own.
  bar_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"",
                           WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, host_, nullptr,
                           Instance(), nullptr);
  if (bar_ == nullptr) return false;
  ::SetWindowLongPtrW(bar_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  label_ = ::CreateWindowExW(
      0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS | SS_NOPREFIX,
      0, 0, 0, 0, bar_, nullptr, Instance(), nullptr);
  progress_ = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, bar_,
                                nullptr, Instance(), nullptr);
  button_ = ::CreateWindowExW(0, L"BUTTON", UiText(_("Cancel")).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, bar_,
                              reinterpret_cast<HMENU>(kButtonId), Instance(), nullptr);
  ::SendMessageW(progress_, PBM_SETRANGE32, 0, kProgressSteps);
  DescribeParts();
  UpdateScale();
  return true;
}

// The line's own text names itself and the button's label the button; the
// bar and the progress control have none of their own.
void CopyProgressBar::DescribeParts() {
  DescribeWindow(bar_, {ROLE_SYSTEM_STATUSBAR, [] { return UiText(_("Copying dropped files")); },
                        nullptr, nullptr});
  // Described by the bar's line: what is being copied, how much of it.
  DescribeWindow(progress_, {ROLE_SYSTEM_PROGRESSBAR, [] { return UiText(_("Copy progress")); },
                             [this] { return TextOf(label_); },
                             [this] {
                               const long percent = std::lround(fraction_ * 100);
                               return std::to_wstring(percent) + L"%";
                             }});
  // Windows' own object for a button says push button; not every one does.
  DescribeWindow(button_, {ROLE_SYSTEM_PUSHBUTTON, nullptr,
                           [this] {
                             return UiText(reporting_
                                               ? _("Closes this report")
                                               : _("Stops copying; files copied so far stay"));
                           },
                           nullptr});
}

void CopyProgressBar::UpdateScale() {
  if (bar_ == nullptr) return;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!MessageFontFor(host_, metrics)) return;
  HFONT font = ::CreateFontIndirectW(&metrics.lfMessageFont);
  if (font == nullptr) return;
  lineHeight_ = std::max(16, static_cast<int>(std::abs(metrics.lfMessageFont.lfHeight)) * 3 / 2);
  for (HWND part : {label_, button_})
    ::SendMessageW(part, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (font_ != nullptr) ::DeleteObject(font_);
  font_ = font;
  if (Visible()) LayOut();
}

void CopyProgressBar::ShowProgress(const std::wstring& text, double fraction) {
  if (!Build()) return;
  if (reporting_) {
    reporting_ = false;
    ::KillTimer(bar_, kReportTimer);
    ::SetWindowTextW(button_, UiText(_("Cancel")).c_str());
    ::ShowWindow(progress_, SW_SHOW);
    AnnounceDescriptionChange(button_);
  }
  ::SetWindowTextW(label_, text.c_str());
  fraction_ = std::clamp(fraction, 0.0, 1.0);
  ::SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(fraction_ * kProgressSteps), 0);
  Show();
}

void CopyProgressBar::ShowReport(const std::wstring& text) {
  if (!Build()) return;
  reporting_ = true;
  ::SetWindowTextW(label_, text.c_str());
  ::ShowWindow(progress_, SW_HIDE);
  ::SetWindowTextW(button_, UiText(_("Close")).c_str());
  AnnounceDescriptionChange(button_);
  ::SetTimer(bar_, kReportTimer, kReportMs, nullptr);
  Show();
  // A report has a line per item: the bar grows to hold them.
  LayOut();
}

void CopyProgressBar::Show() {
  if (Visible()) return;
  ::ShowWindow(bar_, SW_SHOWNA);
  WatchKeys(true);
  LayOut();
}

void CopyProgressBar::Hide() {
  reporting_ = false;
  if (bar_ == nullptr || !::IsWindow(bar_)) return;
  ::KillTimer(bar_, kReportTimer);
  if (!Visible()) return;
  // A hidden button would keep the keys from reaching anything.
  if (HasFocus()) ReturnFocus();
  WatchKeys(false);
  ::ShowWindow(bar_, SW_HIDE);
  LayOut();
}

void CopyProgressBar::PressButton() {
  if (reporting_) {
    Hide();
  } else if (cancel_) {
    cancel_();
  }
}

bool CopyProgressBar::HasFocus() const { return IsSelfOrChild(bar_, ::GetFocus()); }

// The host's message loop is not the bar's: a hook on the thread's messages
// sees the keys before the page (and its accelerators) does, as a modeless
// dialog in a component does for its own navigation.
void CopyProgressBar::WatchKeys(bool watch) {
  auto& bars = KeyWatchers();
  if (!watch) {
    if (keyHook_ != nullptr) ::UnhookWindowsHookEx(keyHook_);
    keyHook_ = nullptr;
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    return;
  }
  if (keyHook_ != nullptr) return;
  keyHook_ = ::SetWindowsHookExW(WH_GETMESSAGE, KeyHook, nullptr, ::GetCurrentThreadId());
  if (keyHook_ != nullptr) bars.push_back(this);
}

bool CopyProgressBar::OnKey(const MSG& key) {
  if (!Visible() || !IsSelfOrChild(host_, key.hwnd)) return false;
  if (IsSelfOrChild(bar_, key.hwnd)) {
    switch (key.wParam) {
      case VK_F6:
      case VK_TAB:
      case VK_ESCAPE:
        ReturnFocus();
        return true;
      case VK_RETURN:
        if (key.hwnd != button_) return false;
        PressButton();
        return true;
      default:
        // Space is the button's own.
        return false;
    }
  }
  if (key.wParam != VK_F6) return false;
  returnFocusTo_ = key.hwnd;
  ::SetFocus(button_);
  return true;
}

// To the window F6 came from while it is still there and shown; else to the
// host, which gives it to its control.
void CopyProgressBar::ReturnFocus() {
  HWND target = returnFocusTo_;
  if (target == nullptr || !::IsWindow(target) || !IsSelfOrChild(host_, target) ||
      IsSelfOrChild(bar_, target) || !::IsWindowVisible(target))
    target = host_;
  returnFocusTo_ = nullptr;
  ::SetFocus(target);
}

LRESULT CALLBACK CopyProgressBar::KeyHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (msg->message == WM_KEYDOWN) {
      for (CopyProgressBar* bar : std::vector<CopyProgressBar*>(KeyWatchers())) {
        if (!bar->OnKey(*msg)) continue;
        // Taken: the loop gets nothing to act on.
        msg->message = WM_NULL;
        break;
      }
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Its own flag: a host that is hidden or not yet shown still has the bar.
bool CopyProgressBar::Visible() const {
  return bar_ != nullptr && ::IsWindow(bar_) &&
         (::GetWindowLongPtrW(bar_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void CopyProgressBar::LayOut() {
  if (host_ == nullptr || !::IsWindow(host_)) return;
  RECT client{};
  ::GetClientRect(host_, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  int barHeight = 0;
  if (Visible()) {
    int lines = 1;
    if (reporting_) {
      wchar_t text[2048] = {};
      ::GetWindowTextW(label_, text, static_cast<int>(std::size(text)));
      lines = 1 + static_cast<int>(std::count(text, text + std::wcslen(text), L'\n'));
    }
    barHeight = std::min(height, lineHeight_ * lines + lineHeight_);
    ::SetWindowPos(bar_, HWND_TOP, 0, height - barHeight, width, barHeight, SWP_NOACTIVATE);
    ArrangeParts(width, barHeight);
  }
  for (HWND child = ::GetWindow(host_, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (child == bar_) continue;
    ::SetWindowPos(child, nullptr, 0, 0, width, height - barHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
}

void CopyProgressBar::ArrangeParts(int width, int height) {
  const int margin = lineHeight_ / 3;
  const int buttonWidth = lineHeight_ * 5;
  const int progressWidth = reporting_ ? 0 : std::min(lineHeight_ * 10, width / 3);
  const int partHeight = height - 2 * margin;
  int right = width - margin - buttonWidth;
  ::MoveWindow(button_, right, margin, buttonWidth, std::min(partHeight, lineHeight_ + margin),
               TRUE);
  right -= margin;
  if (progressWidth > 0) {
    right -= progressWidth;
    ::MoveWindow(progress_, right, margin + (partHeight - lineHeight_ * 2 / 3) / 2, progressWidth,
                 lineHeight_ * 2 / 3, TRUE);
    right -= margin;
  }
  // One line of progress sits level with the controls; a report's lines from the top.
  const int labelHeight = reporting_ ? partHeight : std::min(partHeight, lineHeight_);
  ::MoveWindow(label_, margin, margin + (partHeight - labelHeight) / 2, std::max(0, right - margin),
               labelHeight, TRUE);
}

LRESULT CALLBACK CopyProgressBar::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CopyProgressBar*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    if (msg == WM_COMMAND && LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
      self->PressButton();
      return 0;
    }
    if (msg == WM_PAINT) {
      // A line along the top parts the bar from the page above it.
      PAINTSTRUCT paint;
      if (HDC dc = ::BeginPaint(window, &paint)) {
        RECT area{};
        ::GetClientRect(window, &area);
        ::DrawEdge(dc, &area, EDGE_ETCHED, BF_TOP);
        ::EndPaint(window, &paint);
      }
      return 0;
    }
    if (msg == WM_TIMER && wParam == kReportTimer) {
      self->Hide();
      return 0;
    }
  }
  return ::DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace os::win32
