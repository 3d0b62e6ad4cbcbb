// The drop handler's copy routine against cp, on the same file system.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::bench {

struct CopyPlan {
  std::filesystem::path work;      // sources and copies; on the file system under test
  std::filesystem::path copyTool;  // ostrel-bench-copy
  int rounds = 3;
  std::uintmax_t largeBytes = std::uintmax_t{1} << 30;
  int smallCount = 10000;
  std::uintmax_t smallBytes = 4096;
};

struct CopyResults {
  bool cachesDropped = false;  // before every copy; otherwise all copies ran on warm caches
  std::string fileSystem;
  // Seconds per copy, one per round, so that index i pairs the two of a round.
  std::vector<double> largeOstrelS, largeCpS, smallOstrelS, smallCpS;
  std::uintmax_t largeBytes = 0;
  int smallCount = 0;
  std::uintmax_t smallBytes = 0;
  std::vector<std::string> notes;
};

CopyResults MeasureCopies(const CopyPlan& plan);

}  // namespace ostrel::bench
