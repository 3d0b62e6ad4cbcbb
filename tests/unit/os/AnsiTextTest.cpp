// Addresses become UTF-8 text on Linux, whatever character set the locale has:
// a local file's name has to come out as the bytes it has on disk.
#include "os/AnsiText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

class AnsiTextTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::setlocale(LC_ALL, GetParam()) == nullptr)
      GTEST_SKIP() << "the locale " << GetParam() << " is not installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(AnsiTextTest, CharactersBecomeTheirUtf8Bytes) {
  struct Case {
    std::u16string wide;
    std::string text;
  };
  const Case cases[] = {
      {u"", ""},
      {u"/home/user/plan.txt", "/home/user/plan.txt"},
      {u"/tmp/Gr\u00FC\u00DFe.txt",
       "/tmp/Gr\xC3\xBC\xC3\x9F"
       "e.txt"},
      {u"Demo Notiz \u00E4.txt", "Demo Notiz \xC3\xA4.txt"},
      {u"\u20AC \u65E5\u672C", "\xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      // An unpaired surrogate is no character: the default character.
      {std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b"},
  };
  for (const Case& c : cases) EXPECT_EQ(os::WideToAnsi(c.wide), c.text);
}

INSTANTIATE_TEST_SUITE_P(Locales, AnsiTextTest, ::testing::Values("C", "C.UTF-8"));

}  // namespace
