// Downloads ask the user first: each one opens the desktop's save dialog, and
// nothing is written unless a place is chosen there. How each one ended shows
// in the window's title for a few seconds.
#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

// Handles every download of `context`'s views; call once per context.
void HandleDownloads(WebKitWebContext* context);

}  // namespace browser::webkitgtk
