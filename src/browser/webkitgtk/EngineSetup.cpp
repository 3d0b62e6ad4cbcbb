#include "browser/webkitgtk/EngineSetup.h"

#include <cstdio>
#include <string>

#include "browser/webkitgtk/Downloads.h"
#include "browser/webkitgtk/PageScripts.h"
#include "browser/webkitgtk/Permissions.h"
#include "browser/webkitgtk/ProxySetup.h"
#include "os/UserFolders.h"

namespace browser::webkitgtk {
namespace {

// Site data (cookies, local storage, the engine's databases) in the user's data
// folder and the engine's cache in the user's cache folder, so that a login
// lasts as long as the site asked for. Without either folder nothing is kept
// beyond this run: better a login to repeat than a crash or data in a shared place.
WebKitWebsiteDataManager* NewWebsiteDataManager() {
  const std::string data = os::UserDataFolder();
  const std::string cache = os::UserCacheFolder();
  if (data.empty() || cache.empty()) {
    std::fprintf(stderr, "ostrel: cookies and site data last only until the launcher quits\n");
    return webkit_website_data_manager_new_ephemeral();
  }
  auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                   "base-cache-directory", cache.c_str(), nullptr));
  // The engine keeps cookies in memory unless told where to store them.
  const std::string cookies = data + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return manager;
}

// One context for every view, the windows pages open included (they are made
// related to their opener and so share it): one cookie jar, one proxy set-up,
// one download handling.
WebKitWebContext* LauncherContext() {
  static WebKitWebContext* const context = [] {
    WebKitWebsiteDataManager* manager = NewWebsiteDataManager();
    WebKitWebContext* made = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // Pages come from a server on this machine: a small cache serves them best.
    webkit_web_context_set_cache_model(made, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    SetUpProxies(made);
    HandleDownloads(made);
    KnowNotificationPermissions(made);
    return made;
  }();
  return context;
}

}  // namespace

WebKitWebView* CreateWebView() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Local pages of forms and lists gain nothing from GPU compositing, while
  // setting it up costs start-up time and memory, and on machines without a
  // GPU it runs in software anyway.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  WebKitUserContentManager* content = NewContentManager();
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", LauncherContext(),
                                   "settings", settings, "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  return view;
}

WebKitUserContentManager* NewContentManager() {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  AddWindowClosingScript(content);
  return content;
}

WebKitWebView* CreateRelatedWebView(WebKitWebView* related, WebKitUserContentManager* content) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "web-context",
                                      webkit_web_view_get_context(related), "settings",
                                      webkit_web_view_get_settings(related), "website-policies",
                                      webkit_web_view_get_website_policies(related),
                                      "user-content-manager", content, nullptr));
}

}  // namespace browser::webkitgtk
