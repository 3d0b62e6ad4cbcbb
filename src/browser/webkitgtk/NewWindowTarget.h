// Where a page's request for a new window opens: pages of the local web
// application (and a blank window a script writes into) in a window of the
// launcher; any other address in the desktop's web browser.
#pragma once

#include <string_view>

namespace browser::webkitgtk {

// True for an empty address, "about:blank", and addresses of the local web
// application's host and port (http://127.0.0.1:1200 followed by nothing or by
// "/", "?" or "#").
bool OpensInLauncherWindow(std::string_view uri);

}  // namespace browser::webkitgtk
