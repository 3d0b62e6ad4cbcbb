// The scroll bars of the page a view shows, hidden by a style of the user's
// level that the engine applies to the view's top-level documents as it styles
// them: nothing runs in the page at a load, and the bars are never made.
#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

// From the view's next page on, for as long as the view lives: the root's and
// the body's bars of every HTML or XHTML page that the view shows at its top
// level are hidden (not switched off: the wheel, the keys and find still
// scroll), and no style of the page's can bring them back. Frames keep theirs,
// and so do the documents the engine makes itself (plain text, a picture).
// Only the view's own content manager gets the style: a view that shares it
// shares the hiding. Calling it again changes nothing.
void HideBodyScrollBars(WebKitWebView* view);

}  // namespace browser::webkitgtk
