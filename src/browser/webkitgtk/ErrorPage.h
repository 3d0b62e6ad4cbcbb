// The browser's own error page. The engine shows its error content without a
// navigation; the launcher's recovery needs the control's behaviour instead: a
// navigation to an error page whose address carries the marker "res://".
#pragma once

#include <string>

#include <glib.h>

namespace browser::webkitgtk {

// True for a failed load of the page that a network fault explains (refused,
// unreachable, name not found, timed out, reset). A load that was cancelled,
// stopped, refused by policy, turned into a download, or whose scheme the engine
// cannot show (a "callto:" link) is no network failure.
bool IsNetworkFailure(const GError* error);

// The error page's address for a failed address.
std::string ErrorPageAddress(const std::string& failedUri);

// What the error page shows: the window's own look, white with the logo, so
// that the short moments it is in view between two recovery cycles go unseen.
std::string ErrorPageHtml();

}  // namespace browser::webkitgtk
