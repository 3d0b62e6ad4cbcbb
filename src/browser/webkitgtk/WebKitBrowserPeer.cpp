#include "browser/webkitgtk/WebKitBrowserPeer.h"

#include "browser/AddressForm.h"
#include "browser/webkitgtk/AutomationObject.h"
#include "browser/webkitgtk/DocumentObject.h"
#include "browser/webkitgtk/EngineSetup.h"
#include "browser/webkitgtk/WideText.h"

namespace browser::webkitgtk {

WebKitBrowserPeer::WebKitBrowserPeer(TCppWebBrowser& owner, vcl::gtk::GtkWindowPeer& parent)
    : owner_(owner), view_(CreateWebView()) {
  g_object_ref_sink(view_);
  GtkWidget* widget = GTK_WIDGET(view_);
  gtk_widget_set_can_focus(widget, TRUE);
  // Files dropped over the page belong to the window, not to the engine, which
  // would otherwise open them as pages.
  gtk_drag_dest_unset(widget);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "close", G_CALLBACK(OnClose), this);
  parent.AddClientWidget(widget);
  gtk_widget_show(widget);
}

WebKitBrowserPeer::~WebKitBrowserPeer() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

void WebKitBrowserPeer::Navigate(const std::u16string& url) {
  const std::string uri = ToUtf8(url);
  webkit_web_view_load_uri(view_, uri.c_str());
}

void WebKitBrowserPeer::Stop() {
  if (announcing_) stopRequested_ = true;
  webkit_web_view_stop_loading(view_);
}

void WebKitBrowserPeer::GoBack() { webkit_web_view_go_back(view_); }

void WebKitBrowserPeer::SetVisible(bool visible) {
  gtk_widget_set_visible(GTK_WIDGET(view_), visible);
}

void WebKitBrowserPeer::Focus() { gtk_widget_grab_focus(GTK_WIDGET(view_)); }

bool WebKitBrowserPeer::Busy() { return webkit_web_view_is_loading(view_) != FALSE; }

IDispatch* WebKitBrowserPeer::Application() { return NewAutomationObject(); }

IDispatch* WebKitBrowserPeer::Document() { return NewDocumentObject(view_); }

bool WebKitBrowserPeer::AnnounceNavigation(const char* uri) {
  announcing_ = true;
  stopRequested_ = false;
  const bool goOn = owner_.RaiseBeforeNavigate2(AddressFromEngine(uri != nullptr ? uri : ""));
  announcing_ = false;
  return goOn && !stopRequested_;
}

gboolean WebKitBrowserPeer::OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WebKitBrowserPeer*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the engine's default
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The launcher is one window: a page that asks for a new one gets the
    // address in this one, announced like any other navigation.
    webkit_policy_decision_ignore(decision);
    webkit_web_view_load_request(view, request);
    return TRUE;
  }
  g_object_ref(decision);
  if (self->AnnounceNavigation(webkit_uri_request_get_uri(request)))
    webkit_policy_decision_use(decision);
  else
    webkit_policy_decision_ignore(decision);
  g_object_unref(decision);
  return TRUE;
}

void WebKitBrowserPeer::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  static_cast<WebKitBrowserPeer*>(data)->owner_.RaiseDocumentComplete(
      AddressFromEngine(uri != nullptr ? uri : ""));
}

void WebKitBrowserPeer::OnClose(WebKitWebView*, gpointer data) {
  static_cast<WebKitBrowserPeer*>(data)->owner_.RaiseWindowClosing(false);
}

}  // namespace browser::webkitgtk

std::unique_ptr<browser::BrowserPeer> browser::CreateBrowserPeer(TCppWebBrowser& owner,
                                                                 vcl::backend::WindowPeer& parent) {
  return std::make_unique<webkitgtk::WebKitBrowserPeer>(
      owner, static_cast<vcl::gtk::GtkWindowPeer&>(parent));
}
