// A module with the engine's entry, which makes no control: enough to tell that
// the loader found it.
#include "browser/webkitgtk/ModuleEntry.h"

browser::BrowserPeer* OstrelNewWebKitBrowserPeer(TCppWebBrowser&, vcl::backend::WindowPeer&) {
  return nullptr;
}
