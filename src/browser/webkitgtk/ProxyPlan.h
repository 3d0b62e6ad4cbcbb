// Which proxies the engine uses. The local web application on the loopback host
// is always reached directly: a proxy there cannot reach this machine's server,
// and the launcher would show the logo for ever. Every other address follows
// the desktop's settings, or the environment's when the desktop sets none.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace browser::webkitgtk {

// The desktop's proxy settings (GNOME's org.gnome.system.proxy), when known.
struct DesktopProxy {
  std::string mode;  // "none", "manual" or "auto"
  // "host:port" for each scheme, empty when not set.
  std::string http, https, ftp, socks;
  std::vector<std::string> ignoreHosts;
};

struct ProxyPlan {
  enum class Mode {
    kDefault,  // the engine's own reading of the system's settings
    kCustom,   // the proxies below
  };
  Mode mode = Mode::kDefault;
  // For schemes without their own proxy; empty: direct.
  std::string defaultProxy;
  // Scheme and proxy address, such as {"http", "http://proxy:3128"}.
  std::vector<std::pair<std::string, std::string>> schemeProxies;
  // Hosts reached directly; always with the loopback addresses.
  std::vector<std::string> ignoreHosts;
};

// The loopback host names and ranges that never go through a proxy.
const std::vector<std::string>& LoopbackHosts();

// `getenv` reads the environment (nullptr for an unset variable). A desktop
// in manual mode gives its proxies; in "auto" mode (a configuration script) the
// engine's default stays, since a script's answers cannot be combined with
// exceptions. Otherwise http_proxy, https_proxy, ftp_proxy and all_proxy (or
// their capitals) give the proxies and no_proxy adds exceptions; with none of
// them set there is no proxy and the default stays.
ProxyPlan PlanProxies(const std::optional<DesktopProxy>& desktop,
                      const std::function<const char*(const char*)>& getenv);

}  // namespace browser::webkitgtk
