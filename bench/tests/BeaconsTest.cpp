// Reading the stand-in's beacon list, whose names share prefixes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Beacons.h"

namespace ostrel::bench {
namespace {

TEST(BeaconTimesTest, ReadsTheListOfOneNameOnly) {
  const std::string json = R"({"first-paint":[100,250],"first-request":[90],"import-page":[],)"
                           R"("shown /":[7],"xfirst-paint":[1]})";
  struct Case {
    const char* name;
    std::vector<std::int64_t> times;
  };
  const Case cases[] = {
      {"first-paint", {100, 250}},
      {"first-request", {90}},
      {"import-page", {}},
      {"shown /", {7}},
      {"first", {}},  // a prefix of a name is no name
      {"missing", {}},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(BeaconTimes(json, each.name), each.times) << each.name;
  }
}

TEST(BeaconTimesTest, AnAnswerOfAnotherShapeGivesNoTimes) {
  for (const char* json :
       {"", "{", R"({"first-paint":[12,x]})", R"({"first-paint":"12"})", R"({"first-paint":[)"}) {
    const auto times = BeaconTimes(json, "first-paint");
    // Whatever it is, nothing made up: at most the numbers that are there.
    EXPECT_LE(times.size(), 1U) << json;
    for (const auto time : times) EXPECT_EQ(time, 12) << json;
  }
}

}  // namespace
}  // namespace ostrel::bench
