/*
 * Reads the desktop's proxy settings through GSettings, lets PlanProxies combine them with the
 * environment, and applies the resulting plan to a web context's data manager. A plan in default
 * mode changes nothing there. The settings are read once per call, so later changes on the desktop
 * are not followed.
 */
#include "browser/webkitgtk/ProxySetup.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/webkitgtk/ProxyPlan.h"

namespace browser::webkitgtk {
namespace {

constexpr const char* kDesktopProxySchema = "org.gnome.system.proxy";

// Gives "host:port", such as "proxy:3128", or an empty string when the host is empty or the port
// is 0, which PlanProxies takes as no proxy for that scheme.
std::string HostAndPort(GSettings* proxy, const char* child) {
  GSettings* settings = g_settings_get_child(proxy, child);
  gchar* host = g_settings_get_string(settings, "host");
  const int port = g_settings_get_int(settings, "port");
  std::string result;
  if (host != nullptr && host[0] != '\0' && port > 0)
    result = std::string(host) + ":" + std::to_string(port);
  g_free(host);
  g_object_unref(settings);
  return result;
}

// The desktop's settings where its schema is installed; GSettings aborts on a
// schema it does not know, so it is looked up first.
std::optional<DesktopProxy> ReadDesktopProxy() {
  // The default source belongs to GLib and is not released here, unlike the schema found in it.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return std::nullopt;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kDesktopProxySchema, TRUE);
  if (schema == nullptr) return std::nullopt;
  // Only the schema's existence mattered; g_settings_new finds it again by name.
  g_settings_schema_unref(schema);
  GSettings* proxy = g_settings_new(kDesktopProxySchema);
  DesktopProxy desktop;
  gchar* mode = g_settings_get_string(proxy, "mode");
  desktop.mode = mode != nullptr ? mode : "";
  g_free(mode);
  // PlanProxies uses the hosts and exceptions in manual mode only, so for other modes the mode
  // alone is enough.
  if (desktop.mode == "manual") {
    desktop.http = HostAndPort(proxy, "http");
    desktop.https = HostAndPort(proxy, "https");
    desktop.ftp = HostAndPort(proxy, "ftp");
    desktop.socks = HostAndPort(proxy, "socks");
    gchar** ignored = g_settings_get_strv(proxy, "ignore-hosts");
    for (gchar** host = ignored; host != nullptr && *host != nullptr; ++host)
      desktop.ignoreHosts.emplace_back(*host);
    g_strfreev(ignored);
  }
  g_object_unref(proxy);
  return desktop;
}

}  // namespace

void SetUpProxies(WebKitWebContext* context) {
  const ProxyPlan plan =
      PlanProxies(ReadDesktopProxy(), [](const char* name) { return std::getenv(name); });
  if (plan.mode == ProxyPlan::Mode::kDefault) return;
  // One entry more than there are hosts, left null, because the engine expects a null-terminated
  // array: three hosts make four entries. The pointers borrow from `plan`, which must stay
  // unchanged while they are in use.
  std::vector<const char*> ignored(plan.ignoreHosts.size() + 1, nullptr);
  std::transform(plan.ignoreHosts.begin(), plan.ignoreHosts.end(), ignored.begin(),
                 [](const std::string& host) { return host.c_str(); });
  // A null default proxy means that schemes without an entry of their own connect directly.
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(
      plan.defaultProxy.empty() ? nullptr : plan.defaultProxy.c_str(), ignored.data());
  for (const auto& [scheme, proxy] : plan.schemeProxies)
    webkit_network_proxy_settings_add_proxy_for_scheme(settings, scheme.c_str(), proxy.c_str());
  webkit_website_data_manager_set_network_proxy_settings(
      webkit_web_context_get_website_data_manager(context), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
      settings);
  webkit_network_proxy_settings_free(settings);
}

}  // namespace browser::webkitgtk
