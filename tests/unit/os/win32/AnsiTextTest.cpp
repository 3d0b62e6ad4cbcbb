#include <gtest/gtest.h>

#include <string>

#include "os/AnsiText.h"
#include "os/FileName.h"
#include "policy/FileNamePart.h"
#include "win/WinTypes.h"

namespace {

TEST(AnsiTextTest, WideTextInCodePage1252) {
  if (::GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, not " << ::GetACP();
  struct Case {
    std::u16string wide;
    std::string ansi;
  };
  const Case cases[] = {
      {u"", ""},
      {u"http://127.0.0.1:1200/?nopopup", "http://127.0.0.1:1200/?nopopup"},
      {u"caf\u00e9 \u00c4 \u20ac \u2019", "caf\xE9 \xC4 \x80 \x92"},
      // What the code page lacks becomes its default character.
      {u"\u4e2d\u6587 \u0416", "?? ?"},
      {u"a\xD800z", "a?z"},  // an unpaired surrogate
      {std::u16string(u"nul\0inside", 10), std::string("nul\0inside", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi);
    EXPECT_EQ(os::WideToAnsi(c.wide), c.ansi);
  }
}

TEST(AnsiTextTest, LongTextIsConvertedWhole) {
  const std::u16string wide(1 << 20, u'x');
  EXPECT_EQ(os::WideToAnsi(wide), std::string(1 << 20, 'x'));
}

TEST(AnsiTextTest, LeadBytesAreTheSystemsOwn) {
  // In a single-byte code page no byte leads; in a double-byte one the
  // system's table decides, and the backend must say what it says.
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_EQ(os::IsDBCSLeadByte(static_cast<unsigned char>(byte)),
              ::IsDBCSLeadByte(static_cast<BYTE>(byte)) != FALSE)
        << byte;
  if (::GetACP() == 1252) {
    for (int byte = 0; byte < 256; ++byte)
      EXPECT_FALSE(os::IsDBCSLeadByte(static_cast<unsigned char>(byte))) << byte;
  }
}

TEST(AnsiTextTest, NamePartSplitsAtBackslashAndDriveColon) {
  if (::GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, not " << ::GetACP();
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
