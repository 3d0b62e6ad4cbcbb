#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

// Gives `context`'s network session the proxies of ProxyPlan: the desktop's (or
// the environment's) for other hosts, never one for the loopback host.
void SetUpProxies(WebKitWebContext* context);

}  // namespace browser::webkitgtk
