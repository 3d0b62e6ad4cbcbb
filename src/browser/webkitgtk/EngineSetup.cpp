#include "browser/webkitgtk/EngineSetup.h"

namespace browser::webkitgtk {

WebKitWebView* CreateWebView() {
  WebKitWebContext* context = webkit_web_context_get_default();
  // Pages come from a server on this machine: a small cache serves them best.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings));
  g_object_unref(settings);
  return view;
}

}  // namespace browser::webkitgtk
