// What the layer adds to every page in the page's own world.
#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

// The message handler through which a page's window.close() reaches the layer.
inline constexpr const char* kWindowClosingHandler = "ostrelWindowClosing";

// The engine lets a script close its window only when the window was opened by
// a script or has no history, while the launcher must hear of every request to
// close, from any frame. A small script in each frame forwards window.close()
// to the layer when the engine has not closed the window itself (a window a
// page opened closes alone); the page can see it, and all it can do with it is
// what window.close() does anyway.
void AddWindowClosingScript(WebKitUserContentManager* manager);

}  // namespace browser::webkitgtk
