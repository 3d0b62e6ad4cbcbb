// What a process and everything it started cost the machine, read from /proc.
#pragma once

#include <sys/types.h>

#include <map>
#include <vector>

namespace ostrel::bench {

// `root` and all its descendants, found by their parent ids: WebKit's web and
// network processes are children of the UI process, Chromium's zygote and
// renderers children of its browser process.
std::vector<pid_t> ProcessTree(pid_t root);

struct TreeMemory {
  // Proportional set size: shared pages are split among the processes that map
  // them, so the sum is what the tree adds to the machine. It falls when other
  // programs map the same libraries, as other people's WebKit programs do.
  long pssKb = 0;
  // Pages only the tree's processes map (private clean and dirty): the part
  // that no other program on the machine changes.
  long privateKb = 0;
};

TreeMemory ReadTreeMemory(const std::vector<pid_t>& tree);

struct ProcessCounters {
  // CPU time of the process, its ended threads included, to the nanosecond
  // (the kernel's own count behind the process's CPU-time clock; /proc's
  // utime and stime are whole clock ticks, 10 ms, a third of a quiet span).
  long long cpuNs = 0;
  // Voluntary context switches by thread id: each is a thread going back to
  // sleep, so their growth over an idle span counts the wake-ups. Kept per
  // thread because a thread that ends takes its count with it.
  std::map<pid_t, long> switchesByThread;
};

struct Growth {
  long long cpuNs = 0;
  long wakeups = 0;

  double CpuMs() const { return static_cast<double>(cpuNs) / 1e6; }
};

// Counters of every process of the tree, by pid.
std::map<pid_t, ProcessCounters> SampleCounters(const std::vector<pid_t>& tree);

// Growth from `before` to `after` of the processes alive at the end; a process
// or thread born in between counts from zero.
Growth TreeGrowth(const std::map<pid_t, ProcessCounters>& before,
                  const std::map<pid_t, ProcessCounters>& after);
// The same for one process; zero when it is missing from either sample.
Growth ProcessGrowth(const std::map<pid_t, ProcessCounters>& before,
                     const std::map<pid_t, ProcessCounters>& after, pid_t pid);

double TicksToMs(long ticks);

}  // namespace ostrel::bench
