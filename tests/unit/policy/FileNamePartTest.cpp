#include "policy/FileNamePart.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

constexpr std::string_view kWindowsSeparators = "\\:";
constexpr std::string_view kPosixSeparators = "/";

bool NoLeadBytes(unsigned char) { return false; }

// Shift-JIS: its trail bytes include "\", so a name like "表" (0x95 0x5C) holds
// a byte that looks like a separator.
bool ShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

struct Case {
  std::string path;
  std::string expected;
};

void ExpectNameParts(const std::vector<Case>& cases, std::string_view separators,
                     bool (*isLeadByte)(unsigned char)) {
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.path));
    EXPECT_EQ(policy::NamePart(c.path, separators, isLeadByte), c.expected);
  }
}

TEST(FileNamePartTest, SplitsAtTheLastWindowsSeparatorOrDriveColon) {
  ExpectNameParts(
      {
          {"C:\\dir\\file.txt", "file.txt"},
          {"\\\\server\\share\\report.final.pdf", "report.final.pdf"},
          {"C:file.txt", "file.txt"},
          {"C:\\dir\\sub:stream", "stream"},
          {"C:\\dir\\", ""},
          {"C:", ""},
          {"file.txt", "file.txt"},
          {"", ""},
          {"C:\\dir/unix-style.txt", "dir/unix-style.txt"},  // "/" is no separator here
      },
      kWindowsSeparators, NoLeadBytes);
}

TEST(FileNamePartTest, SplitsAtTheLastSlashOnly) {
  ExpectNameParts(
      {
          {"/home/user/file.txt", "file.txt"},
          {"/home/user/with space and Grüße.txt", "with space and Grüße.txt"},
          {"/home/user/", ""},
          {"/", ""},
          {"relative/name", "name"},
          {"file.txt", "file.txt"},
          {"/home/user/back\\slash:colon", "back\\slash:colon"},
          {"//double//slashes", "slashes"},
      },
      kPosixSeparators, NoLeadBytes);
}

TEST(FileNamePartTest, KeepsADoubleByteCharacterWhoseSecondByteIsABackslash) {
  const std::string hyou = "\x95\x5C";  // "表"
  ExpectNameParts(
      {
          {"C:\\dir\\" + hyou + ".txt", hyou + ".txt"},
          {"C:\\dir\\" + hyou, hyou},
          {"C:\\" + hyou + "\\name.txt", "name.txt"},
          {hyou + ".txt", hyou + ".txt"},
          {hyou, hyou},
          // Two lead-range bytes make one character, so the "\" after them is a
          // separator of its own.
          {"C:\\dir\\\x95\x95\\name.txt", "name.txt"},
          {"C:\\dir\\\x81\xE0\\name.txt", "name.txt"},
          // Three: a character, then a lead byte whose second byte is the "\".
          {"C:\\\x95\x95\x95\\name.txt", "\x95\x95\x95\\name.txt"},
          {"C:\\dir\\" + hyou + "\\", ""},
          {"C:" + hyou, hyou},
      },
      kWindowsSeparators, ShiftJisLeadByte);
}

TEST(FileNamePartTest, NulNeverMatchesEvenWhenListedAsASeparator) {
  const std::string_view withNulSeparator("/\0", 2);
  ExpectNameParts(
      {
          {"dir/a\0b"s, "a\0b"s},
          {"a\0b"s, "a\0b"s},
          {"\0"s, "\0"s},
      },
      withNulSeparator, NoLeadBytes);
}

}  // namespace
