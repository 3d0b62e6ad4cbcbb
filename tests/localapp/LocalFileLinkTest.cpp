// The stand-in's local-file links against the launcher's own reading of them: the engine's
// address form (escaped UTF-8 becomes characters) and the navigation rule (the text after the
// prefix, "%20" made a space).
#include "LocalFileLink.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "DemoPages.h"
#include "OstrelConstants.h"
#include "browser/AddressForm.h"
#include "policy/NavigationPolicy.h"
#include "text/Unicode.h"

namespace ostrel::localapp {
namespace {

// The path the launcher opens for a link, its bytes as the file system's (UTF-8).
std::string LauncherPathFor(std::string_view link) {
  std::string text;
  text::ForEachCodePoint(browser::AddressFromEngine(link),
                         [&text](char32_t cp) { text::AppendUtf8(text, cp); });
  return policy::LocalPathFromLink(text, '/');
}

// Each link must match exactly and also lead back to its path. Escapes of ASCII characters such as
// %2F stay as they are, and so does %E4, which alone is no UTF-8. The double slash comes from the
// prefix's last slash followed by the path's first.
TEST(LocalFileLinkTest, LinksEscapeOnlyWhatTheLauncherDecodes) {
  const struct {
    std::string_view path;
    std::string_view link;
  } cases[] = {
      {"/tmp/a.txt", "http://files.localhost//tmp/a.txt"},
      {"/home/u/Demo Notiz \xC3\xA4.txt",
       "http://files.localhost//home/u/Demo%20Notiz%20%C3%A4.txt"},
      {"/x/50% #1 ?.txt", "http://files.localhost//x/50%%20#1%20?.txt"},
      {"/x/100%/a%2Fb/%zz/%E4", "http://files.localhost//x/100%/a%2Fb/%zz/%E4"},
      {"/x/\xE2\x82\xAC \xF0\x9F\x98\x80/(a)|^'",
       "http://files.localhost//x/%E2%82%AC%20%F0%9F%98%80/(a)|^'"},
      {"/x/?q=\\{`}#'\\{}", "http://files.localhost//x/?q=\\{`}#'\\{}"},
      {"/x/..a/.b./...", "http://files.localhost//x/..a/.b./..."},
  };
  for (const auto& each : cases) {
    const LocalFileLink made = MakeLocalFileLink(each.path);
    EXPECT_EQ(made.link, each.link) << each.path;
    EXPECT_EQ(made.problem, "") << each.path;
    EXPECT_EQ(LauncherPathFor(made.link), each.path);
  }
}

// A path is refused when its link would come back as another path: "/x/a%20b" would open "/x/a b".
// What else is refused depends on the place. Braces and backslashes fail before a "?" but pass
// after it, a single quote fails only in the query, and a backquote passes only there. Whole "."
// and ".." segments fail, also when written as %2e, while "..a" and "..." pass. The name with FC
// and DF is split into two literals because "\xDFe" would be read as one escape.
TEST(LocalFileLinkTest, PathsNoLinkCanCarryAreRefusedWithTheReason) {
  const struct {
    std::string_view path;
    std::string_view reason;
  } cases[] = {
      {"/x/a%20b", "%20"},
      {"/x/%C3%A4", "%C3"},
      {"/x/Gr\xFC\xDF"
       "e",
       "UTF-8"},
      {"/x/\xC0\xAF", "UTF-8"},
      {"/x/a\tb", "control"},
      {"/x/a\x7F", "control"},
      {"/x/\"q\"", "\"\"\""},
      {"/x/<b>", "\"<\""},
      {"/x/`b", "\"`\""},
      {"/x/{b}", "\"{\""},
      {"/x/a\\b", "\"\\\""},
      {"/x/a?it's", "\"'\""},
      {"/x/#`", "\"`\""},
      {"/x/./a", "\".\""},
      {"/x/../a", "\"..\""},
      {"/x/%2e%2E/a", "\"..\""},
      {"/x/callto:123", "callto:"},
      {"/x/res://y", "res://"},
  };
  for (const auto& each : cases) {
    const LocalFileLink made = MakeLocalFileLink(each.path);
    // A refusal leaves the link empty, so a caller can tell the two outcomes apart by either
    // field.
    EXPECT_EQ(made.link, "") << each.path;
    EXPECT_NE(made.problem.find(each.reason), std::string::npos)
        << each.path << ": " << made.problem;
  }
}

TEST(LocalFileLinkTest, APageSaysWhyItHasNoLink) {
  const std::string page = RenderLocalFilePage(MakeLocalFileLink("/x/a%20b.txt"), "/x/a%20b.txt");
  EXPECT_EQ(page.find("id=\"local-file-link\""), std::string::npos);
  EXPECT_NE(page.find("id=\"local-file-unlinkable\""), std::string::npos);
  EXPECT_NE(page.find("%20"), std::string::npos);
}

}  // namespace
}  // namespace ostrel::localapp
