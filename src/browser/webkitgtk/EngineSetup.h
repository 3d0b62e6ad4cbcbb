#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

// A web view with the engine settings the launcher runs with.
WebKitWebView* CreateWebView();

// A content manager with what the layer adds to every page (PageScripts.h).
// One reference for the caller.
WebKitUserContentManager* NewContentManager();

// A view for a window that a page of `related` opened: the same web process,
// settings and policies, but `content` for its content manager, so that what
// the main view adds to its own pages alone stays there.
WebKitWebView* CreateRelatedWebView(WebKitWebView* related, WebKitUserContentManager* content);

}  // namespace browser::webkitgtk
