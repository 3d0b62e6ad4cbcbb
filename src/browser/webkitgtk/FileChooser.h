// The file chooser a page's file input opens: the input's `accept` list as one
// filter (the engine passes on only its MIME types), "All files" beside it.
#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

// For as long as `view` lives.
void ChooseFilesOurselves(WebKitWebView* view);

}  // namespace browser::webkitgtk
