// The browser control's Document property on WebKitGTK.
#pragma once

#include <webkit2/webkit2.h>

#include "win/Com.h"

namespace browser::webkitgtk {

// The object for the page `view` shows now, one reference for the caller;
// nullptr while the view has no page. It answers IHTMLDocument2 only when the
// page came as HTML.
IDispatch* NewDocumentObject(WebKitWebView* view);

}  // namespace browser::webkitgtk
