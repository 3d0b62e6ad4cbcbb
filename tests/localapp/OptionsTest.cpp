/*
 * Feeds argument lists to the option parser and checks the options it returns or the error text it
 * sets. An empty error means success, so the accepting tests look at it before they trust the
 * values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"

namespace ostrel::localapp {
namespace {

TEST(OptionsTest, DefaultsComeFromTheSharedConstants) {
  const ParsedOptions parsed = ParseOptions({});
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.port, kLocalAppPort);
  EXPECT_EQ(parsed.options.dropFolder, kDropFolder);
  EXPECT_FALSE(parsed.options.docsDir.has_value());
}

TEST(OptionsTest, AcceptsBothValueSpellings) {
  const std::vector<std::string_view> args = {
      "--port", "0", "--dead-port=9", "--drop-folder", "/d", "--docs-dir=/docs", "--print-port"};
  const ParsedOptions parsed = ParseOptions(args);
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.port, 0);
  EXPECT_EQ(parsed.options.deadPort, 9);
  EXPECT_EQ(parsed.options.dropFolder, "/d");
  EXPECT_EQ(parsed.options.docsDir, "/docs");
  EXPECT_TRUE(parsed.options.printPort);
}

// 65536 is one more than a port can be. Port 0 is accepted for --port, as the test above shows,
// but refused for --dead-port. A flag takes no value, and a folder may not be empty.
TEST(OptionsTest, RejectsMalformedCommandLines) {
  const std::vector<std::vector<std::string_view>> cases = {
      {"--port"},           {"--port", "65536"},  {"--port", "-1"},
      {"--port", "12x"},    {"--dead-port", "0"}, {"--drop-folder="},
      {"--print-port=yes"}, {"--verbose"},        {"extra"},
  };
  for (const auto& args : cases) {
    EXPECT_NE(ParseOptions(args).error, "") << args.front();
  }
}

}  // namespace
}  // namespace ostrel::localapp
