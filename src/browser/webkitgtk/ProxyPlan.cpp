/*
 * Works out a proxy plan from the desktop's settings and the environment, without touching the
 * engine or the system itself. PlanProxies chooses the source: a desktop in manual mode wins, one
 * in auto mode gives the default plan, and otherwise the environment variables count. Custom plans
 * start from CustomPlan, so the loopback hosts are on their list of exceptions before others are
 * added.
 */
#include "browser/webkitgtk/ProxyPlan.h"

#include <string_view>

namespace browser::webkitgtk {
namespace {

// Strips spaces and tabs at both ends; text of nothing else gives an empty string. For " a:1 "
// first is 1 and last is 3, so three characters are kept.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// A proxy given as "host:port" is an HTTP proxy, as every tool that reads these
// variables takes it.
std::string WithScheme(const std::string& proxy, std::string_view scheme = "http") {
  if (proxy.empty() || proxy.find("://") != std::string::npos) return proxy;
  return std::string(scheme) + "://" + proxy;
}

std::string Variable(const std::function<const char*(const char*)>& getenv, const char* lower,
                     const char* upper) {
  const char* value = getenv(lower);
  // The lower-case name wins; one set to an empty value counts as unset and lets the capitals
  // speak.
  if (value == nullptr || value[0] == '\0') value = getenv(upper);
  return value != nullptr ? Trim(value) : std::string();
}

ProxyPlan CustomPlan() {
  ProxyPlan plan;
  plan.mode = ProxyPlan::Mode::kCustom;
  plan.ignoreHosts = LoopbackHosts();
  return plan;
}

void AddIgnored(ProxyPlan& plan, const std::string& host) {
  // A "*" among other entries is dropped; only a no_proxy that is "*" as a whole turns the proxies
  // off, in PlanProxies.
  if (!host.empty() && host != "*") plan.ignoreHosts.push_back(host);
}

ProxyPlan FromDesktop(const DesktopProxy& desktop) {
  ProxyPlan plan = CustomPlan();
  const auto add = [&](const char* scheme, const std::string& proxy) {
    if (!proxy.empty()) plan.schemeProxies.emplace_back(scheme, WithScheme(proxy));
  };
  add("http", desktop.http);
  add("https", desktop.https);
  add("ftp", desktop.ftp);
  // The SOCKS proxy serves the schemes that have no proxy of their own above.
  if (!desktop.socks.empty()) plan.defaultProxy = WithScheme(desktop.socks, "socks");
  for (const std::string& host : desktop.ignoreHosts) AddIgnored(plan, Trim(host));
  return plan;
}

}  // namespace

const std::vector<std::string>& LoopbackHosts() {
  static const std::vector<std::string> hosts = {"127.0.0.0/8", "localhost", "::1"};
  return hosts;
}

ProxyPlan PlanProxies(const std::optional<DesktopProxy>& desktop,
                      const std::function<const char*(const char*)>& getenv) {
  if (desktop && desktop->mode == "manual") return FromDesktop(*desktop);
  if (desktop && desktop->mode == "auto") return {};
  const std::string http = Variable(getenv, "http_proxy", "HTTP_PROXY");
  const std::string https = Variable(getenv, "https_proxy", "HTTPS_PROXY");
  const std::string ftp = Variable(getenv, "ftp_proxy", "FTP_PROXY");
  const std::string all = Variable(getenv, "all_proxy", "ALL_PROXY");
  if (http.empty() && https.empty() && ftp.empty() && all.empty()) return {};
  ProxyPlan plan = CustomPlan();
  plan.defaultProxy = WithScheme(all);
  if (!http.empty()) plan.schemeProxies.emplace_back("http", WithScheme(http));
  if (!https.empty()) plan.schemeProxies.emplace_back("https", WithScheme(https));
  if (!ftp.empty()) plan.schemeProxies.emplace_back("ftp", WithScheme(ftp));
  const std::string noProxy = Variable(getenv, "no_proxy", "NO_PROXY");
  if (Trim(noProxy) == "*") {
    // Every host direct: the variables' own way of saying "no proxy".
    plan.defaultProxy.clear();
    plan.schemeProxies.clear();
    return plan;
  }
  std::string_view rest = noProxy;
  while (!rest.empty()) {
    // For "a.org, b.org" the first pass adds "a.org" and leaves " b.org"; the second finds no
    // comma, takes the whole rest, trims it and ends the loop. Empty entries, as from a doubled
    // comma, are skipped by AddIgnored.
    const auto comma = rest.find(',');
    AddIgnored(plan, Trim(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return plan;
}

}  // namespace browser::webkitgtk
