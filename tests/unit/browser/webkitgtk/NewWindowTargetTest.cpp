#include "browser/webkitgtk/NewWindowTarget.h"

#include <gtest/gtest.h>

namespace browser::webkitgtk {
namespace {

TEST(NewWindowTargetTest, OnlyTheLocalApplicationOpensInTheLauncher) {
  struct Case {
    const char* uri;
    bool launcher;
  };
  const Case cases[] = {
      {"", true},
      {"about:blank", true},
      {"http://127.0.0.1:1200", true},
      {"http://127.0.0.1:1200/demo/close", true},
      {"http://127.0.0.1:1200?x", true},
      {"http://127.0.0.1:1200#top", true},
      {"http://127.0.0.1:12000/", false},
      {"http://127.0.0.1:1200.example.com/", false},
      {"http://127.0.0.1:1200@example.com/", false},
      {"https://127.0.0.1:1200/", false},
      {"http://localhost:1200/", false},
      {"http://www.example.com/", false},
      {"http://files.localhost/C:/a.txt", false},
      {"about:srcdoc", false},
      {"callto:+4930123456", false},
  };
  for (const Case& c : cases) EXPECT_EQ(OpensInLauncherWindow(c.uri), c.launcher) << c.uri;
}

// Only web addresses reach the desktop's browser; what the desktop would open
// with another program (a local file, a written document) goes nowhere.
TEST(NewWindowTargetTest, OnlyWebAddressesGoToTheDesktop) {
  using enum NewWindowTarget;
  struct Case {
    const char* uri;
    NewWindowTarget target;
  };
  const Case cases[] = {
      {"about:blank", kLauncherWindow},
      {"http://127.0.0.1:1200/demo/close", kLauncherWindow},
      {"http://www.example.com/", kDesktopBrowser},
      {"HTTPS://www.example.com/", kDesktopBrowser},
      {"http://files.localhost/C:/a.txt", kDesktopBrowser},  // the policy's local-file rule
      {"file:///etc/passwd", kRefused},
      {"FILE:///tmp/small.txt", kRefused},
      {"data:text/html,<p>x", kRefused},
      {"about:blank#x", kRefused},
      {"about:srcdoc", kRefused},
      {"javascript:alert(1)", kRefused},
      {"blob:http://127.0.0.1:1200/1234", kRefused},
      {"callto:+4930123456", kRefused},
      {"mailto:a@example.com", kRefused},
      {"/relative", kRefused},
  };
  for (const Case& c : cases) EXPECT_EQ(NewWindowTargetOf(c.uri), c.target) << c.uri;
}

}  // namespace
}  // namespace browser::webkitgtk
