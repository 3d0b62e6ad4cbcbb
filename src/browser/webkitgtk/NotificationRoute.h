// Which of the desktop's interfaces shows a page's notifications: the
// notification server's own, or the desktop portal's, which is the only one a
// sandboxed launcher may reach and the one a desktop without a server of its
// own on the session bus offers.
#pragma once

namespace browser::webkitgtk {

enum class NotificationRoute {
  kServer,  // org.freedesktop.Notifications
  kPortal,  // org.freedesktop.portal.Notification
};

struct NotificationBus {
  bool sandboxed = false;    // the launcher runs in a sandbox (/.flatpak-info)
  bool serverThere = false;  // org.freedesktop.Notifications is owned or can be started
  bool portalThere = false;  // org.freedesktop.portal.Desktop is owned or can be started
};

// The server unless sandboxed or only the portal is there; with neither, the
// server still (nothing shows, as before).
NotificationRoute ChooseNotificationRoute(const NotificationBus& bus);

}  // namespace browser::webkitgtk
