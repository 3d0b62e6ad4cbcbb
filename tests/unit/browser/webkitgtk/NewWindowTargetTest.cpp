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

}  // namespace
}  // namespace browser::webkitgtk
