// Where a page's request for a new window opens: pages of the local web
// application (and a blank window a script writes into) in a window of the
// launcher; other web addresses in the desktop's web browser, once the
// navigation policy has had them (a local-file link is opened by its rule);
// anything else (file:, data:, a blank page with more to its address, other
// schemes) nowhere, so that a page cannot hand the desktop what it would not
// open from a link.
#pragma once

#include <string_view>

namespace browser::webkitgtk {

enum class NewWindowTarget {
  kLauncherWindow,
  kDesktopBrowser,
  kRefused,
};

NewWindowTarget NewWindowTargetOf(std::string_view uri);

// True for an empty address, "about:blank", and addresses of the local web
// application's host and port (http://127.0.0.1:1200 followed by nothing or by
// "/", "?" or "#").
bool OpensInLauncherWindow(std::string_view uri);

}  // namespace browser::webkitgtk
