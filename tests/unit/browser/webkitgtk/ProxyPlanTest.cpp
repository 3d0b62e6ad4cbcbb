/*
 * Checks how the desktop's proxy settings and the environment variables become one plan, made up
 * of a mode, a default proxy, proxies per scheme and hosts reached directly. The variables come
 * from a map by way of a lookup function, so the process's real environment is neither read nor
 * changed. Manual desktop settings take precedence, and the environment counts when no desktop
 * settings are given.
 */
#include "browser/webkitgtk/ProxyPlan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace browser::webkitgtk {
namespace {

using Env = std::map<std::string, std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;
using Hosts = std::vector<std::string>;

// The lookup answers as getenv does, with nullptr for a variable that is not set. The pointers
// lead into env, which must outlive the call.
ProxyPlan Plan(const Env& env, const std::optional<DesktopProxy>& desktop = std::nullopt) {
  return PlanProxies(desktop, [&env](const char* name) -> const char* {
    const auto found = env.find(name);
    return found == env.end() ? nullptr : found->second.c_str();
  });
}

// The lists are compared in order, so a plan has to name the loopback hosts first and the
// exceptions after them.
Hosts WithLoopback(Hosts more) {
  Hosts hosts = LoopbackHosts();
  hosts.insert(hosts.end(), more.begin(), more.end());
  return hosts;
}

TEST(ProxyPlanTest, WithoutAnyProxyTheEnginesDefaultStays) {
  EXPECT_EQ(Plan({}).mode, ProxyPlan::Mode::kDefault);
  // Exceptions alone make no plan, and a proxy variable set to an empty text counts as not set.
  EXPECT_EQ(Plan({{"no_proxy", "example.com"}, {"http_proxy", ""}}).mode,
            ProxyPlan::Mode::kDefault);
  EXPECT_EQ(Plan({}, DesktopProxy{"none", {}, {}, {}, {}, {}}).mode, ProxyPlan::Mode::kDefault);
}

TEST(ProxyPlanTest, EnvironmentProxiesAlwaysLeaveTheLoopbackHostDirect) {
  struct Case {
    const char* name;
    Env env;
    std::string defaultProxy;
    Pairs schemes;
    Hosts ignored;
  };
  const Case cases[] = {
      {"lower case",
       {{"http_proxy", "http://proxy:3128"}},
       "",
       {{"http", "http://proxy:3128"}},
       WithLoopback({})},
      {"capitals",
       {{"HTTP_PROXY", "proxy:3128"}, {"HTTPS_PROXY", "proxy:3129"}},
       "",
       {{"http", "http://proxy:3128"}, {"https", "http://proxy:3129"}},
       WithLoopback({})},
      {"lower case wins",
       {{"http_proxy", "a:1"}, {"HTTP_PROXY", "b:2"}},
       "",
       {{"http", "http://a:1"}},
       WithLoopback({})},
      {"all_proxy is the default",
       {{"all_proxy", "socks5://s:1080"}},
       "socks5://s:1080",
       {},
       WithLoopback({})},
      {"no_proxy adds exceptions",
       {{"https_proxy", "p:1"}, {"no_proxy", " .corp.example , 10.0.0.0/8,,intranet "}},
       "",
       {{"https", "http://p:1"}},
       WithLoopback({".corp.example", "10.0.0.0/8", "intranet"})},
      {"no_proxy of a star: all direct",
       {{"http_proxy", "p:1"}, {"NO_PROXY", "*"}},
       "",
       {},
       WithLoopback({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProxyPlan plan = Plan(c.env);
    EXPECT_EQ(plan.mode, ProxyPlan::Mode::kCustom);
    EXPECT_EQ(plan.defaultProxy, c.defaultProxy);
    EXPECT_EQ(plan.schemeProxies, c.schemes);
    EXPECT_EQ(plan.ignoreHosts, c.ignored);
  }
}

TEST(ProxyPlanTest, TheDesktopsManualSettingsWinOverTheEnvironment) {
  const DesktopProxy desktop{"manual", "proxy:8080", "", "", "socks:1080", {"*.local", "*"}};
  const ProxyPlan plan = Plan({{"http_proxy", "other:1"}}, desktop);
  EXPECT_EQ(plan.mode, ProxyPlan::Mode::kCustom);
  EXPECT_EQ(plan.schemeProxies, (Pairs{{"http", "http://proxy:8080"}}));
  EXPECT_EQ(plan.defaultProxy, "socks://socks:1080");
  EXPECT_EQ(plan.ignoreHosts, WithLoopback({"*.local"}));
  // A configuration script cannot be combined with exceptions: the engine's own
  // reading of it stays.
  EXPECT_EQ(Plan({{"http_proxy", "other:1"}}, DesktopProxy{"auto", {}, {}, {}, {}, {}}).mode,
            ProxyPlan::Mode::kDefault);
}

}  // namespace
}  // namespace browser::webkitgtk
