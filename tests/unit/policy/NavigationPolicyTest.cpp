// The navigation policy's text work: which test an address meets, and what a
// local-file link becomes.
#include "policy/NavigationPolicy.h"

#include <gtest/gtest.h>

namespace {

using policy::Decide;
using policy::Decision;

struct PolicyCase {
  const char* name;
  std::string address;
  bool errorPage;
  bool localFile;
  std::string localPath;
  bool callLink;
  std::string callText;
};

class PolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PolicyTest, DecidesAsTheThreeTestsInOrder) {
  const PolicyCase& c = GetParam();
  const Decision d = Decide(c.address, '\\');
  EXPECT_EQ(d.errorPage, c.errorPage);
  EXPECT_EQ(d.localFile, c.localFile);
  EXPECT_EQ(d.localPath, c.localPath);
  EXPECT_EQ(d.callLink, c.callLink);
  EXPECT_EQ(d.callText, c.callText);
}

const std::string kPrefix = "http://files.localhost/";

INSTANTIATE_TEST_SUITE_P(
    Cases, PolicyTest,
    ::testing::Values(
        PolicyCase{"Empty", "", false, false, "", false, ""},
        PolicyCase{"Ordinary", "http://127.0.0.1:1200/demo", false, false, "", false, ""},
        PolicyCase{"MarkerAtStart", "res://ieframe.dll/dnserror.htm", true, false, "", false, ""},
        PolicyCase{"MarkerInQuery", "http://127.0.0.1:1200/?q=res://x", true, false, "", false, ""},
        PolicyCase{"MarkerWinsOverBoth", kPrefix + "C:/res://callto:1", true, false, "", false, ""},
        PolicyCase{"MarkerOtherCase", "RES://x", false, false, "", false, ""},
        PolicyCase{"PrefixOtherCase", "HTTP://files.localhost/C:/a", false, false, "", false, ""},
        PolicyCase{"CallOtherCase", "CallTo:123", false, false, "", false, ""},
        PolicyCase{"Example", kPrefix + "C:/My%20Files/plan.doc", false, true,
                   "C:\\My Files\\plan.doc", false, ""},
        PolicyCase{"PrefixAlone", kPrefix, false, true, "", false, ""},
        PolicyCase{"PrefixAfterTheStart", "xx" + kPrefix + "C:/a", false, true,
                   "t\\C:\\a" /* characters from the 24th on */, false, ""},
        PolicyCase{"SlashThenSpace", kPrefix + "a/%20b", false, true, "a\\ b", false, ""},
        PolicyCase{"TwoSpaces", kPrefix + "a%20%20b", false, true, "a  b", false, ""},
        PolicyCase{"OtherEscapesStay", kPrefix + "a%2Fb%25c%C3%A4", false, true, "a%2Fb%25c%C3%A4",
                   false, ""},
        PolicyCase{"SpaceEscapeNotRescanned", kPrefix + "%2520", false, true, "%2520", false, ""},
        PolicyCase{"PrefixThenCall", kPrefix + "callto:/1", false, true, "callto:\\1", true,
                   "callto:\\1"},
        PolicyCase{"CallInQuery", "http://127.0.0.1:1200/?x=callto:1", false, false, "", true,
                   "http://127.0.0.1:1200/?x=callto:1"},
        PolicyCase{"CallLink", "callto:+4930123456", false, false, "", true, "callto:+4930123456"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PolicyText, PosCountsFromOneAndZeroMeansNotFound) {
  EXPECT_EQ(policy::Pos("res://", "res://x"), 1U);
  EXPECT_EQ(policy::Pos("b", "abcb"), 2U);
  EXPECT_EQ(policy::Pos("z", "abc"), 0U);
  EXPECT_EQ(policy::Pos("", "abc"), 0U);
}

TEST(PolicyText, ReplaceAllNeverRescansWhatItInserted) {
  EXPECT_EQ(policy::ReplaceAll("a//b", "/", "//"), "a////b");
  EXPECT_EQ(policy::ReplaceAll("%20%20", "%20", " "), "  ");
  EXPECT_EQ(policy::ReplaceAll("aaa", "aa", "b"), "ba");
}

TEST(PolicyText, LinuxSeparatorLeavesSlashes) {
  const Decision d = Decide(kPrefix + "/home/u/Demo%20Notiz%20\xe4.txt", '/');
  EXPECT_EQ(d.localPath, "/home/u/Demo Notiz \xe4.txt");
}

}  // namespace
