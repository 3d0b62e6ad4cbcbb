// Growth of CPU time and wake-ups over an idle span, from two samples of a
// process tree in which processes and threads come and go.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include <algorithm>
#include <map>
#include <thread>
#include <utility>

#include "ProcessTree.h"

namespace ostrel::bench {
namespace {

ProcessCounters Counters(long long cpuNs, std::map<pid_t, long> switches) {
  return {cpuNs, std::move(switches)};
}

TEST(ProcessTreeGrowthTest, CountsWhatGrewAndNeverLessThanZero) {
  const std::map<pid_t, ProcessCounters> before{
      {10, Counters(100, {{10, 50}, {11, 40}, {12, 30}})},
      {20, Counters(7, {{20, 5}})},
      {30, Counters(9, {{30, 9}})},  // ends before the second sample
  };
  const std::map<pid_t, ProcessCounters> after{
      // Thread 12 ended (its switches went with it), thread 13 is new.
      {10, Counters(103, {{10, 52}, {11, 40}, {13, 4}})},
      {20, Counters(7, {{20, 6}})},
      {40, Counters(2, {{40, 3}})},  // a process born in the span counts from zero
  };
  const Growth tree = TreeGrowth(before, after);
  EXPECT_EQ(tree.cpuNs, 3 + 0 + 2);
  EXPECT_EQ(tree.wakeups, 2 + 0 + 4 + 1 + 3);

  const Growth first = ProcessGrowth(before, after, 10);
  EXPECT_EQ(first.cpuNs, 3);
  EXPECT_EQ(first.wakeups, 6);
  EXPECT_EQ(ProcessGrowth(before, after, 30).wakeups, 0);  // gone at the end
  EXPECT_EQ(ProcessGrowth(before, after, 40).wakeups, 0);  // missing at the start
}

TEST(ProcessTreeTest, CpuTimeKeepsWhatAThreadThatEndedRan) {
  const auto before = SampleCounters({::getpid()});
  // A thread that runs until its own CPU clock shows 30 ms, then ends: a
  // count that loses ended threads, or counts in 10 ms ticks of sampling,
  // shows less or another figure.
  constexpr long long kRunNs = 30'000'000;
  std::thread([] {
    timespec now{};
    do {
      ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    } while (now.tv_sec * 1'000'000'000LL + now.tv_nsec < kRunNs);
  }).join();
  const auto after = SampleCounters({::getpid()});
  const Growth growth = ProcessGrowth(before, after, ::getpid());
  EXPECT_GE(growth.cpuNs, kRunNs);
  EXPECT_LT(growth.cpuNs, 10 * kRunNs);  // this process does little else meanwhile
}

TEST(ProcessTreeTest, FindsThisProcessAndItsChild) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  const auto tree = ProcessTree(::getpid());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree.front(), ::getpid());
  EXPECT_NE(std::find(tree.begin(), tree.end(), child), tree.end());
  const TreeMemory memory = ReadTreeMemory({::getpid()});
  EXPECT_GT(memory.pssKb, 0);
  EXPECT_GT(memory.privateKb, 0);
  EXPECT_LE(memory.privateKb, memory.pssKb);
  EXPECT_TRUE(ProcessTree(-1).empty());
}

}  // namespace
}  // namespace ostrel::bench
