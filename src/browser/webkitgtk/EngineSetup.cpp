#include "browser/webkitgtk/EngineSetup.h"

#include "browser/webkitgtk/Downloads.h"
#include "browser/webkitgtk/PageScripts.h"
#include "browser/webkitgtk/ProxySetup.h"

namespace browser::webkitgtk {

WebKitWebView* CreateWebView() {
  WebKitWebContext* context = webkit_web_context_get_default();
  // Pages come from a server on this machine: a small cache serves them best.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  static const bool contextReady = [context] {
    SetUpProxies(context);
    HandleDownloads(context);
    return true;
  }();
  (void)contextReady;
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Local pages of forms and lists gain nothing from GPU compositing, while
  // setting it up costs start-up time and memory, and on machines without a
  // GPU it runs in software anyway.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  AddWindowClosingScript(content);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  return view;
}

}  // namespace browser::webkitgtk
