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

// The engine writes "<name>.wkdownload" first: the name leaves room for those
// 11 bytes, keeps its extension, and is cut at a character's start.
TEST(DownloadNameTest, ALongNameFitsWithTheEnginesSuffixAndKeepsItsExtension) {
  const auto repeat = [](const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
  };
  const std::string umlauts = repeat("\xC3\xA4", 200);  // 400 bytes
  struct Case {
    std::string suggested;
    std::string name;
  };
  const Case cases[] = {
      {std::string(300, 'a') + ".pdf", std::string(240, 'a') + ".pdf"},
      {std::string(300, 'a'), std::string(244, 'a')},
      {umlauts, umlauts.substr(0, 244)},
      {umlauts + ".pdf", umlauts.substr(0, 240) + ".pdf"},
      {"x" + umlauts + ".tar.gz", "x" + umlauts.substr(0, 240) + ".gz"},
      {std::string(244, 'b'), std::string(244, 'b')},
      {std::string(238, 'c') + "     .txt", std::string(238, 'c') + ".txt"},
      // A very long "extension" is no extension.
      {"a." + std::string(300, 'e'), "a." + std::string(242, 'e')},
  };
  for (const Case& c : cases) {
    const std::string name = DownloadName(c.suggested);
    EXPECT_EQ(name, c.name) << c.suggested.size();
    EXPECT_LE(name.size() + kEngineSuffixBytes, kLongestFileName);
  }
}

}  // namespace
}  // namespace browser::webkitgtk
