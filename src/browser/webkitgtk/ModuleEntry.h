// The one entry of the engine module (libostrel-webkitgtk.so): everything the
// backend does on WebKitGTK is behind it. The launcher loads the module once its
// window's first frame is out (loader/), so that the engine's libraries, which
// take a good part of a second to load, do not hold back the window.
#pragma once

#include "browser/BrowserPeer.h"

extern "C" {

// A new browser control on WebKitGTK for `owner`, placed on `parent` (a
// vcl::gtk::GtkWindowPeer); the caller owns it. The module takes the class
// library and OS layer from the program that loads it.
browser::BrowserPeer* OstrelNewWebKitBrowserPeer(TCppWebBrowser& owner,
                                                 vcl::backend::WindowPeer& parent);
}

namespace browser::webkitgtk {

inline constexpr char kModuleEntryName[] = "OstrelNewWebKitBrowserPeer";
using ModuleEntry = decltype(&OstrelNewWebKitBrowserPeer);

}  // namespace browser::webkitgtk
