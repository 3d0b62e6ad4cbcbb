/*
 * A plain choice from three flags; the sandbox is tested first, so a server makes no difference
 * there.
 */
#include "browser/webkitgtk/NotificationRoute.h"

namespace browser::webkitgtk {

NotificationRoute ChooseNotificationRoute(const NotificationBus& bus) {
  if (bus.sandboxed) return NotificationRoute::kPortal;
  if (!bus.serverThere && bus.portalThere) return NotificationRoute::kPortal;
  return NotificationRoute::kServer;
}

}  // namespace browser::webkitgtk
