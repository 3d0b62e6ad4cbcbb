// The page's notifications on the desktop: through the notification server's
// own interface on the session bus, or through the desktop portal when the
// launcher runs sandboxed or the portal alone is there (NotificationRoute). A
// click brings the window to the front and tells the page; a notification the
// page takes back leaves the desktop too.
#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

// The "show-notification" answer for `view`; the notification is the engine's
// to keep, and is shown as far as the desktop allows.
void ShowOnDesktop(WebKitWebView* view, WebKitNotification* notification);

}  // namespace browser::webkitgtk
