// Pages asking for a permission (notifications, the location, camera and
// microphone, reading the clipboard) get the launcher's own question, and the
// user's answer is kept per origin in the user's data folder ("permissions").
// Notifications of pages allowed to show them go to the desktop
// (DesktopNotifications).
#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

// For as long as `view` lives.
void AskForPermissions(WebKitWebView* view);

// Tells the engine which origins may show notifications before any page asks.
void KnowNotificationPermissions(WebKitWebContext* context);

}  // namespace browser::webkitgtk
