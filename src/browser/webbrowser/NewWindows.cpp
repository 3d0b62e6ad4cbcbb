#include "browser/webbrowser/NewWindows.h"

#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>

#include "browser/webbrowser/PopupWindow.h"
#include "policy/NavigationPolicy.h"

namespace browser::webbrowser {
namespace {

// The rules read addresses as UTF-8; only their ASCII prefixes decide.
std::string Utf8(const std::u16string& text) {
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.c_str());
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), size, nullptr, nullptr);
  return out;
}

// The sets of windows with a key hook on this thread, newest last.
thread_local std::vector<NewWindows*> hooked;

}  // namespace

void OpenInDesktopBrowser(const std::u16string& url) {
  // Wide, so that no character of the address is lost on the way; the address
  // is the thing opened, never a command line.
  ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(url.c_str()), nullptr, nullptr,
                SW_SHOWNORMAL);
}

NewWindows::NewWindows(HWND opener, Announce announce, OpenOutside openOutside)
    : opener_(opener),
      announce_(std::move(announce)),
      openOutside_(openOutside ? std::move(openOutside) : OpenOutside(OpenInDesktopBrowser)) {}

NewWindows::~NewWindows() {
  while (!windows_.empty()) windows_.pop_back();
  Unhook();
}

void NewWindows::Hook() {
  if (keyHook_ != nullptr) return;
  keyHook_ = SetWindowsHookExW(WH_GETMESSAGE, KeyHook, nullptr, GetCurrentThreadId());
  if (keyHook_ != nullptr) hooked.push_back(this);
}

void NewWindows::Unhook() {
  if (keyHook_ == nullptr) return;
  UnhookWindowsHookEx(keyHook_);
  keyHook_ = nullptr;
  hooked.erase(std::remove(hooked.begin(), hooked.end(), this), hooked.end());
}

LRESULT CALLBACK NewWindows::KeyHook(int code, WPARAM removed, LPARAM message) {
  auto* key = reinterpret_cast<MSG*>(message);
  if (code == HC_ACTION && removed == PM_REMOVE && key != nullptr && key->message >= WM_KEYFIRST &&
      key->message <= WM_KEYLAST) {
    // The window is found first and asked alone: its control may open
    // another window (Ctrl+N) while it answers, which changes the lists.
    PopupWindow* owner = nullptr;
    for (NewWindows* set : hooked)
      for (const auto& window : set->windows_)
        if (owner == nullptr && IsChild(window->Handle(), key->hwnd)) owner = window.get();
    bool taken = false;
    try {
      taken = owner != nullptr && owner->TranslateKey(*key);
    } catch (const std::exception&) {
      // A control that cannot be asked leaves the key to its window.
    }
    // Taken: the message goes on as nothing, so that it acts once.
    if (taken) key->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, removed, message);
}

IDispatch* NewWindows::NewWindow(const std::u16string& url, unsigned long flags) {
  const policy::NewWindowPlace place = policy::PlaceForNewWindow(Utf8(url));
  if (place == policy::NewWindowPlace::kRefused) return nullptr;
  const bool byUser = (flags & (NWMF_USERINITED | NWMF_USERREQUESTED | NWMF_USERALLOWED)) != 0;
  const bool firstOfAct = (flags & NWMF_FIRST) != 0;
  if (!gate_.Admit(byUser, firstOfAct, policy::NewWindowGate::Clock::now())) return nullptr;
  if (place == policy::NewWindowPlace::kDesktopBrowser) {
    // The same policy as any navigation first: a local-file or call link is
    // the program's, and goes no further.
    if (announce_(url)) openOutside_(url);
    return nullptr;
  }
  // The new window's own navigation (to `url`) passes the policy in its turn.
  // Without a window and its control the request is refused, never left to
  // the engine, which would open a browser of its own.
  auto window = std::unique_ptr<PopupWindow>();
  IDispatch* application = nullptr;
  try {
    window = std::make_unique<PopupWindow>(*this, url);
    application = window->Application();
  } catch (const std::exception&) {
    return nullptr;
  }
  if (application != nullptr) {
    windows_.push_back(std::move(window));
    Hook();
  }
  return application;
}

HWND NewWindows::Window(std::size_t index) const {
  return index < windows_.size() ? windows_[index]->Handle() : nullptr;
}

IDispatch* NewWindows::Application(std::size_t index) const {
  return index < windows_.size() ? windows_[index]->Application() : nullptr;
}

bool NewWindows::AnnounceFromWindow(const std::u16string& url) const {
  // The engine's own error page for a failed load stays in the window that
  // failed: the program's answer to it is for the main window alone.
  if (policy::Decide(Utf8(url), '\\').errorPage) return true;
  return announce_(url);
}

void NewWindows::Close(const PopupWindow* window) {
  const auto found = std::find_if(windows_.begin(), windows_.end(),
                                  [window](const auto& held) { return held.get() == window; });
  if (found == windows_.end()) return;
  // Out of the list first, so that nothing finds it while it goes.
  std::unique_ptr<PopupWindow> closing = std::move(*found);
  windows_.erase(found);
  if (windows_.empty()) Unhook();
}

HICON NewWindows::Icon() const {
  HWND top = opener_ != nullptr ? GetAncestor(opener_, GA_ROOT) : nullptr;
  if (top == nullptr) return nullptr;
  auto icon = reinterpret_cast<HICON>(SendMessageW(top, WM_GETICON, ICON_BIG, 0));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(top, GCLP_HICON));
  return icon;
}

}  // namespace browser::webbrowser
