// The browser control on WebKitGTK.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "browser/BrowserPeer.h"
#include "browser/CppWebBrowser.h"
#include "vcl/gtk/GtkWindowPeer.h"

namespace browser::webkitgtk {

class WebKitBrowserPeer final : public BrowserPeer {
 public:
  WebKitBrowserPeer(TCppWebBrowser& owner, vcl::gtk::GtkWindowPeer& parent);
  ~WebKitBrowserPeer() override;

  void Navigate(const std::u16string& url) override;
  void Stop() override;
  void GoBack() override;
  void SetVisible(bool visible) override;
  HWND Handle() override { return vcl::gtk::ToHandle(GTK_WIDGET(view_)); }
  void Focus() override;
  bool Busy() override;
  IDispatch* Application() override;
  IDispatch* Document() override;

 private:
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                 gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static void OnClose(WebKitWebView*, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                               gpointer self);
  static void OnWindowClosingMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                     gpointer self);
  bool AnnounceNavigation(const char* uri);

  TCppWebBrowser& owner_;
  WebKitWebView* view_;
  // Set while BeforeNavigate2 runs, so that Stop there cancels that navigation.
  bool announcing_ = false;
  bool stopRequested_ = false;
  // The page in view is the error page of a failed load of `failedUri_`, shown
  // in place of that address so that error pages never pile up in the history.
  bool onErrorPage_ = false;
  std::string failedUri_;
  // The error page's own load, which the layer has announced already.
  std::string errorPageLoading_;
};

}  // namespace browser::webkitgtk
