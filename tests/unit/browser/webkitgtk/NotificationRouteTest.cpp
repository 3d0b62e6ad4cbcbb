#include "browser/webkitgtk/NotificationRoute.h"

#include <gtest/gtest.h>

namespace browser::webkitgtk {
namespace {

TEST(NotificationRouteTest, ThePortalWhenSandboxedOrWhenItAloneIsThere) {
  struct Case {
    bool sandboxed, server, portal;
    NotificationRoute route;
  };
  const Case cases[] = {
      {false, true, true, NotificationRoute::kServer},
      {false, true, false, NotificationRoute::kServer},
      {false, false, true, NotificationRoute::kPortal},
      {false, false, false, NotificationRoute::kServer},
      {true, true, true, NotificationRoute::kPortal},
      {true, true, false, NotificationRoute::kPortal},
      {true, false, false, NotificationRoute::kPortal},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseNotificationRoute({c.sandboxed, c.server, c.portal}), c.route)
        << c.sandboxed << c.server << c.portal;
}

}  // namespace
}  // namespace browser::webkitgtk
