#include "browser/webkitgtk/AcceptFilter.h"

#include <gtest/gtest.h>

namespace browser::webkitgtk {
namespace {

using Strings = std::vector<std::string>;

struct Case {
  const char* accept;
  // Empty: no filter of the page's, only "All files".
  const char* name;
  Strings patterns;
  Strings mimeTypes;
};

TEST(AcceptFilterTest, OneFilterHoldsTheListsExtensionsAndTypesTogether) {
  const Case cases[] = {
      {".csv,image/*", ".csv, image/*", {"*.[cC][sS][vV]"}, {"image/*"}},
      {"image/png", "image/png", {}, {"image/png"}},
      {"", "", {}, {}},
      {" , ,", "", {}, {}},
      {".tar.gz", ".tar.gz", {"*.[tT][aA][rR].[gG][zZ]"}, {}},
      {".CSV, Image/PNG", ".csv, image/png", {"*.[cC][sS][vV]"}, {"image/png"}},
      {"  .csv  ,\t.txt ", ".csv, .txt", {"*.[cC][sS][vV]", "*.[tT][xX][tT]"}, {}},
      {".7z", ".7z", {"*.7[zZ]"}, {}},
      // Neither an extension nor a type, or a pattern in disguise: left out.
      {"csv,.,.*,.c[sv],./x,image/,/png,a/b/c", "", {}, {}},
      {"csv,.doc", ".doc", {"*.[dD][oO][cC]"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accept);
    const auto filter = FilterFromAccept(c.accept);
    if (std::string(c.name).empty()) {
      EXPECT_FALSE(filter.has_value());
      continue;
    }
    ASSERT_TRUE(filter.has_value());
    EXPECT_EQ(filter->name, c.name);
    EXPECT_EQ(filter->patterns, c.patterns);
    EXPECT_EQ(filter->mimeTypes, c.mimeTypes);
  }
}

}  // namespace
}  // namespace browser::webkitgtk
