// The browser control on Windows: the system's WebBrowser control, hosted in a
// container window of ours through OLE in-place activation. The control
// navigates, shows its own error pages and fires its events itself; this layer
// hosts it and passes the events on.
#pragma once

#include <exdisp.h>
#include <oleidl.h>

#include <memory>
#include <string>

#include "browser/BrowserPeer.h"
#include "browser/webbrowser/ComRef.h"
#include "browser/webbrowser/EventSink.h"
#include "browser/webbrowser/HostWindow.h"
#include "browser/webbrowser/NewWindows.h"
#include "browser/webbrowser/Site.h"

namespace browser::webbrowser {

class WebBrowserPeer : public BrowserPeer, private HostWindowClient {
 public:
  // Places the control in a new container window, a direct child of `parent`
  // over its client area. `events` must outlive the peer. The windows pages
  // open go to `window`, or, without one, to windows of the peer's own, which
  // close with it. Throws Exception when the control cannot be made or
  // activated.
  WebBrowserPeer(BrowserEvents& events, HWND parent, WindowEvents* window = nullptr);
  ~WebBrowserPeer() override;
  WebBrowserPeer(const WebBrowserPeer&) = delete;
  WebBrowserPeer& operator=(const WebBrowserPeer&) = delete;

  void Navigate(const std::u16string& url) override;
  void Stop() override;
  void GoBack() override;
  void SetVisible(bool visible) override;
  // The container window: the control's windows lie inside it, and, being
  // ours, it answers the dialog manager's requests (IsDialogMessageA sends it
  // DM_GETDEFID) as a plain window does.
  HWND Handle() override { return host_; }
  void Focus() override;
  bool Busy() override;
  IDispatch* Application() override;
  IDispatch* Document() override;

  // Makes the control one the engine can hand a page's new window to.
  void PrepareAsNewWindow();
  // The windows this peer's pages opened, when it keeps its own.
  NewWindows* OpenedWindows() { return ownWindows_.get(); }

 private:
  void HostResized(RECT client) override;
  void HostFocused() override;
  void Create(BrowserEvents& events, HWND parent, WindowEvents* window);
  // The program's policy for another window's navigation: a Stop it asks for
  // then is that navigation's, not this control's.
  bool AnnounceForOtherWindow(BrowserEvents& events, const std::u16string& url);
  void Teardown();

  bool oleInitialized_ = false;
  HWND host_ = nullptr;
  ComRef<Site> site_;
  ComRef<IOleObject> object_;
  ComRef<IOleInPlaceObject> inPlace_;
  ComRef<IWebBrowser2> browser_;
  ComRef<EventSink> sink_;
  ComRef<IConnectionPoint> connection_;
  DWORD cookie_ = 0;
  bool siteSet_ = false;
  bool focusing_ = false;
  bool announcingOther_ = false;
  bool stopRequested_ = false;
  std::unique_ptr<NewWindows> ownWindows_;
};

}  // namespace browser::webbrowser
