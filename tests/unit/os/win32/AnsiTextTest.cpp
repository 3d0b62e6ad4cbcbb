#include <gtest/gtest.h>

#include <string>

#include "os/AnsiText.h"
#include "os/FileName.h"
#include "policy/FileNamePart.h"
#include "win/WinTypes.h"

namespace {

TEST(AnsiTextTest, WideTextBecomesUtf8WhateverTheCodePage) {
  // The test program runs in the system's ANSI code page (1252 here): the
  // program's text is UTF-8 all the same, so no letter becomes "?".
  struct Case {
    std::u16string wide;
    std::string text;
  };
  const Case cases[] = {
      {u"", ""},
      {u"http://127.0.0.1:1200/?nopopup", "http://127.0.0.1:1200/?nopopup"},
      {u"caf\u00e9 \u00c4 \u20ac \u2019", "caf\xC3\xA9 \xC3\x84 \xE2\x82\xAC \xE2\x80\x99"},
      {u"\u041e\u0442\u0447\u0451\u0442", "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82"},
      {u"\u6587\u66f8 \u0416", "\xE6\x96\x87\xE6\x9B\xB8 \xD0\x96"},
      {u"emoji-\U0001F600", "emoji-\xF0\x9F\x98\x80"},
      {u"a\xD800z", "a?z"},  // an unpaired surrogate is no character
      {std::u16string(u"nul\0inside", 10), std::string("nul\0inside", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(os::WideToAnsi(c.wide), c.text);
  }
}

TEST(AnsiTextTest, LongTextIsConvertedWhole) {
  const std::u16string wide(1 << 20, u'x');
  EXPECT_EQ(os::WideToAnsi(wide), std::string(1 << 20, 'x'));
}

TEST(AnsiTextTest, NoByteLeadsInUtf8) {
  // No byte of a multi-byte UTF-8 character is ever "\\" or ":", so the name
  // part needs no lead-byte table, whatever the system's code page.
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_FALSE(os::IsDBCSLeadByte(static_cast<unsigned char>(byte))) << byte;
  EXPECT_EQ(os::ExtractFileName("C:\\x\\\xE6\x96\x87\xE6\x9B\xB8.txt"),
            "\xE6\x96\x87\xE6\x9B\xB8.txt");
}

TEST(AnsiTextTest, NamePartSplitsAtBackslashAndDriveColon) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\Users\\me\\plan.doc", "plan.doc"},
      {"C:plan.doc", "plan.doc"},
      {"\\\\server\\share\\plan.doc", "plan.doc"},
      {"C:\\Users\\me\\a/b", "a/b"},  // "/" is no separator here
      {"D:\\", ""},
      {"plan.doc", "plan.doc"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(os::ExtractFileName(c.path), c.name) << c.path;
}

TEST(AnsiTextTest, NamePartKeepsADoubleByteCharacterEndingInABackslash) {
  // Code page 932: 0x95 0x5C is one character whose second byte is "\".
  const auto lead932 = [](unsigned char byte) { return ::IsDBCSLeadByteEx(932, byte) != FALSE; };
  ASSERT_TRUE(lead932(0x95));
  EXPECT_EQ(policy::NamePart("C:\\dir\\\x95\x5C.txt", "\\:", lead932), "\x95\x5C.txt");
  EXPECT_EQ(policy::NamePart("C:\\dir\\\x95\x95\\x.txt", "\\:", lead932), "x.txt");
}

}  // namespace
