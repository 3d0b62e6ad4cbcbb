// The platform's half of path names over the pure name-part rule.
#include "os/FileName.h"

#include <gtest/gtest.h>

#include <string>

#include "os/fake/FakeOs.h"

namespace {

TEST(FileNameTest, ExtractFileNameUsesThePlatformSeparatorsAndLeadByteTable) {
  os::fake::Reset();
  const std::string sep(1, os::kPathSeparator);
  EXPECT_EQ(os::ExtractFileName(sep + "dir" + sep + "name.txt"), "name.txt");
  EXPECT_EQ(os::ExtractFileName(sep + "dir" + sep), "");
  EXPECT_EQ(os::ExtractFileName("name.txt"), "name.txt");
#ifdef _WIN32
  EXPECT_EQ(os::ExtractFileName("C:name.txt"), "name.txt");
  EXPECT_EQ(os::ExtractFileName("C:\\dir/name.txt"), "dir/name.txt");
#else
  EXPECT_EQ(os::ExtractFileName("/dir/C:back\\slash"), "C:back\\slash");
#endif

  // With the separator byte as a second byte in the system's text, it is no
  // separator there.
  os::fake::State().leadBytes = {0x95};
  EXPECT_EQ(os::ExtractFileName(sep + "dir" + sep + "\x95" + sep + "x"), "\x95" + sep + "x");
  EXPECT_EQ(os::ExtractFileName(sep + "dir" + sep + "\x95\x95" + sep + "x"), "x");
  os::fake::Reset();
}

}  // namespace
