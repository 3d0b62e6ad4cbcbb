#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

// A web view with the engine settings the launcher runs with.
WebKitWebView* CreateWebView();

}  // namespace browser::webkitgtk
