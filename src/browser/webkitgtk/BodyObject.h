// The body element of the page a web view shows, as the document hands it out.
#pragma once

#include <webkit2/webkit2.h>

#include "win/Mshtml.h"

namespace browser::webkitgtk {

// One reference for the caller. The engine's DOM is only reachable through
// scripts and styles: whether the page has a body at all, and whether it is a
// BODY rather than a FRAMESET, is up to them, and where it is not, what the
// object was asked to do silently does not happen. put_scroll takes "no" only
// (E_NOTIMPL otherwise): the view's pages show no body scroll bars from then
// on (BodyScrollBars.h), which the main view's pages do from the first.
IHTMLElement* NewBodyObject(WebKitWebView* view);

}  // namespace browser::webkitgtk
