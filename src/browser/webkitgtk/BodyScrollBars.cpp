#include "browser/webkitgtk/BodyScrollBars.h"

#include "browser/webkitgtk/PageTypes.h"

namespace browser::webkitgtk {
namespace {

constexpr const char* kStateKey = "ostrel-body-scroll-bars";

// The viewport takes its bars from the root and the body. A user style marked
// important outranks every style of the page's, even its own important ones.
constexpr const char* kHiddenBarsStyle =
    ":root, :root > body { scrollbar-width: none !important; }";

// The engine reads the bars' style only when it makes them, as it lays out a
// new document: the style must be in place, or out of the way, before the
// document it is meant for comes. It follows what the view is about to show:
// the response that the engine is about to commit (in order with the engine's
// own messages, ahead of the document), checked again at every commit and
// failure in case a load went elsewhere (a download, a stop).
struct HiddenBars {
  WebKitUserContentManager* content;
  WebKitUserStyleSheet* style;
  bool applied = false;

  void Apply(bool markupPage) {
    if (markupPage == applied) return;
    applied = markupPage;
    if (markupPage)
      webkit_user_content_manager_add_style_sheet(content, style);
    else
      webkit_user_content_manager_remove_style_sheet(content, style);
  }
};

bool MarkupResponse(WebKitURIResponse* response) {
  const char* type = webkit_uri_response_get_mime_type(response);
  return type != nullptr && IsMarkupPageType(type);
}

// The page in view, after a commit or a failed load.
void FollowShownPage(WebKitWebView* view, HiddenBars& bars) {
  WebKitWebResource* page = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response = page != nullptr ? webkit_web_resource_get_response(page) : nullptr;
  // Nothing received (the first blank document): the next page decides.
  if (response != nullptr) bars.Apply(MarkupResponse(response));
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* answer = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_main_frame_main_resource(answer) == FALSE) return FALSE;
  // What the engine shows rather than downloads, as it decides by default.
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(answer);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* disposition =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  if (disposition != nullptr && IsAttachmentDisposition(disposition)) return FALSE;
  if (webkit_response_policy_decision_is_mime_type_supported(answer) == FALSE) return FALSE;
  static_cast<HiddenBars*>(data)->Apply(MarkupResponse(response));
  return FALSE;  // the decision itself stays the engine's
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) FollowShownPage(view, *static_cast<HiddenBars*>(data));
}

gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar*, GError*, gpointer data) {
  FollowShownPage(view, *static_cast<HiddenBars*>(data));
  return FALSE;
}

void Forget(gpointer data) {
  auto* bars = static_cast<HiddenBars*>(data);
  webkit_user_style_sheet_unref(bars->style);
  g_object_unref(bars->content);
  delete bars;
}

}  // namespace

void HideBodyScrollBars(WebKitWebView* view) {
  if (g_object_get_data(G_OBJECT(view), kStateKey) != nullptr) return;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // Top frame only: frames keep their bars.
  auto* bars = new HiddenBars{
      WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content)),
      webkit_user_style_sheet_new(kHiddenBarsStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr)};
  g_object_set_data_full(G_OBJECT(view), kStateKey, bars, Forget);
  // Until a response says otherwise, the view's pages are the program's own.
  bars->Apply(true);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), bars);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), bars);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), bars);
}

}  // namespace browser::webkitgtk
