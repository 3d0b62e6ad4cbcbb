/*
 * Checks which addresses the engine loads itself, judged by the scheme before the colon, in
 * capitals or not. The whole scheme must match, so httpx is refused, and a text without a colon or
 * with nothing before it has no scheme to match.
 */
#include "browser/webkitgtk/ShownSchemes.h"

#include <gtest/gtest.h>

namespace browser::webkitgtk {
namespace {

TEST(ShownSchemesTest, OnlyTheEnginesOwnSchemesAreLoadedAsPages) {
  struct Case {
    const char* uri;
    bool shown;
  };
  const Case cases[] = {
      {"http://127.0.0.1:1200/?nopopup", true},
      {"HTTPS://example.com/", true},
      {"file:///tmp/a.html", true},
      {"data:text/html,x", true},
      {"about:blank", true},
      {"blob:http://127.0.0.1:1200/1-2", true},
      {"callto:+4930123456", false},
      {"CallTo:+4930123456", false},
      {"mailto:a@example.com", false},
      {"tel:+4930", false},
      {"httpx://example.com/", false},
      {"http", false},
      {"", false},
      {":http", false},
  };
  for (const Case& c : cases) EXPECT_EQ(EngineShowsAddress(c.uri), c.shown) << c.uri;
}

}  // namespace
}  // namespace browser::webkitgtk
