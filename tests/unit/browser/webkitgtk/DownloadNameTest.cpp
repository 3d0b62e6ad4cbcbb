#include "browser/webkitgtk/DownloadName.h"

#include <gtest/gtest.h>

#include <string>

namespace browser::webkitgtk {
namespace {

TEST(DownloadNameTest, OnlyAPlainNameIsLeftOfTheServersSuggestion) {
  struct Case {
    std::string suggested;
    std::string name;
  };
  const Case cases[] = {
      {"report.txt", "report.txt"},
      {"Bericht \xC3\xA4.pdf", "Bericht \xC3\xA4.pdf"},
      {"../../.config/autostart/.planted.desktop", "planted.desktop"},
      {"..\\..\\evil.bat", "evil.bat"},
      {"/etc/passwd", "passwd"},
      {"..", "download"},
      {"...", "download"},
      {" . .hidden", "hidden"},
      {"folder/", "download"},
      {"", "download"},
      {"a\nb\tc\x7F.txt", "abc.txt"},
      {"name.txt   ", "name.txt"},
      {"keep..dots.txt", "keep..dots.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(DownloadName(c.suggested), c.name) << c.suggested;
}

TEST(DownloadNameTest, ALongNameIsCutAtACharactersStart) {
  const std::string umlauts = [] {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\xC3\xA4";  // 400 bytes
    return text;
  }();
  const std::string name = DownloadName(umlauts);
  EXPECT_EQ(name.size(), 254U);
  EXPECT_EQ(name, umlauts.substr(0, 254));
  EXPECT_EQ(DownloadName(std::string(300, 'a')), std::string(255, 'a'));
}

}  // namespace
}  // namespace browser::webkitgtk
