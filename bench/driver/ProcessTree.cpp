/*
 * Measures what a list of processes costs in memory, CPU time and voluntary context switches, from
 * /proc and the kernel's per-process CPU clocks. A caller takes one sample with SampleCounters
 * before a span and one after it, then hands both to TreeGrowth or ProcessGrowth, which share
 * GrowthOf. Processes and threads may end between any two reads, so a file that cannot be opened
 * adds nothing instead of failing the sample.
 */
#include "ProcessTree.h"

#include <unistd.h>

#include <ctime>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/Process.h"

namespace ostrel::bench {
namespace {

namespace fs = std::filesystem;

// The test for an empty name is needed because find_first_not_of gives npos for an empty string
// too.
bool IsPidName(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// The fields of /proc/<pid>/stat after the command name, which sits in
// parentheses and may itself hold spaces and parentheses.
std::vector<std::string> StatFieldsAfterName(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return {};
  // The last parenthesis, not the first: in "42 (a) b) S 1" the name is "a) b", and cutting at the
  // first would shift every field by one.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(text.substr(close + 1));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// The process's CPU-time clock: what its threads ran, the ended ones too.
// Where the kernel refuses it, utime and stime of /proc/<pid>/stat (fields 14
// and 15 of the line, 12 and 13 after the name), in whole clock ticks.
std::optional<long long> ProcessCpuNs(pid_t pid) {
  clockid_t clock{};
  timespec now{};
  if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &now) == 0)
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
  const auto fields = StatFieldsAfterName(pid);
  // Zero-based, with the state (field 3 of the line) at index 0: field 14 is at 14 - 3 = 11.
  constexpr std::size_t kUtime = 11;
  constexpr std::size_t kStime = 12;
  if (fields.size() <= kStime) return std::nullopt;
  const long ticks = std::stol(fields[kUtime]) + std::stol(fields[kStime]);
  // At 100 ticks a second, 7 ticks are 70 ms, so 70,000,000 ns.
  return static_cast<long long>(TicksToMs(ticks) * 1e6);
}

// The key must start the line, or "nonvoluntary_ctxt_switches:" would match as well. Gives 0 when
// the file or the key is missing.
long StatusValue(const fs::path& status, const std::string& key) {
  std::ifstream in(status);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return 0;
}

}  // namespace

std::vector<pid_t> ProcessTree(pid_t root) { return e2e::ProcessTree(root); }

TreeMemory ReadTreeMemory(const std::vector<pid_t>& tree) {
  TreeMemory total;
  for (const pid_t pid : tree) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
      const auto value = [&line] { return std::stol(line.substr(line.find(':') + 1)); };
      // The colon keeps out longer names such as "Pss_Anon:".
      if (line.rfind("Pss:", 0) == 0) {
        total.pssKb += value();
      } else if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
        total.privateKb += value();
      }
    }
  }
  return total;
}

std::map<pid_t, ProcessCounters> SampleCounters(const std::vector<pid_t>& tree) {
  std::map<pid_t, ProcessCounters> counters;
  for (const pid_t pid : tree) {
    const auto cpuNs = ProcessCpuNs(pid);
    if (!cpuNs) continue;  // gone already
    ProcessCounters& each = counters[pid];
    each.cpuNs = *cpuNs;
    std::error_code ignored;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // With an error code the constructor gives an empty range when the directory is gone, and the
    // process keeps its CPU time without thread counts.
    for (const auto& task : fs::directory_iterator(tasks, ignored)) {
      const std::string tid = task.path().filename();
      if (!IsPidName(tid)) continue;
      each.switchesByThread[static_cast<pid_t>(std::stol(tid))] =
          StatusValue(task.path() / "status", "voluntary_ctxt_switches:");
    }
  }
  return counters;
}

namespace {

Growth GrowthOf(const ProcessCounters* before, const ProcessCounters& after) {
  Growth growth;
  growth.cpuNs = after.cpuNs - (before != nullptr ? before->cpuNs : 0);
  for (const auto& [tid, switches] : after.switchesByThread) {
    long base = 0;
    if (before != nullptr) {
      const auto found = before->switchesByThread.find(tid);
      if (found != before->switchesByThread.end()) base = found->second;
    }
    // StatusValue gives 0 for a thread that ended during the later sample; unclamped, a base of 40
    // would take 40 off the other threads' wake-ups.
    growth.wakeups += std::max(0L, switches - base);
  }
  return growth;
}

}  // namespace

Growth TreeGrowth(const std::map<pid_t, ProcessCounters>& before,
                  const std::map<pid_t, ProcessCounters>& after) {
  Growth total;
  for (const auto& [pid, end] : after) {
    const auto start = before.find(pid);
    const Growth each = GrowthOf(start == before.end() ? nullptr : &start->second, end);
    total.cpuNs += each.cpuNs;
    total.wakeups += each.wakeups;
  }
  return total;
}

// Unlike in TreeGrowth, a process without a first sample is not counted from zero.
Growth ProcessGrowth(const std::map<pid_t, ProcessCounters>& before,
                     const std::map<pid_t, ProcessCounters>& after, pid_t pid) {
  const auto start = before.find(pid);
  const auto end = after.find(pid);
  if (start == before.end() || end == after.end()) return {};
  return GrowthOf(&start->second, end->second);
}

// The tick rate is asked for once and kept.
double TicksToMs(long ticks) {
  static const long perSecond = sysconf(_SC_CLK_TCK);
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(perSecond);
}

}  // namespace ostrel::bench
