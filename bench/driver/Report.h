// The results of one benchmark run: a table for people and JSON for tools, and
// the checks against the targets, which report and never fail.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Check.h"
#include "CopyBench.h"
#include "FirstWindow.h"
#include "IdleSpans.h"
#include "PageCrash.h"
#include "Recovery.h"
#include "SecondWindow.h"
#include "SessionBus.h"
#include "Startup.h"

namespace ostrel::bench {

struct MachineState {
  std::string startedAt;  // local time
  int cpus = 0;
  std::string uptimeBefore;  // as uptime(1) prints it
  std::string uptimeAfter;
  std::vector<std::string> versions;  // "WebKitGTK 2.50.6", ...
};

struct BenchReport {
  MachineState machine;
  std::optional<StartupResults> startup;
  std::optional<FirstWindowResults> firstWindows;
  std::optional<IdleResults> idle;
  std::optional<PageCrashResults> pageCrashes;
  std::optional<SecondWindowResults> secondWindow;
  std::optional<SessionBusResults> sessionBuses;
  std::optional<RecoveryResults> recovery;
  std::optional<CopyResults> copies;
  std::vector<std::string> notes;
};

std::vector<Check> EvaluateChecks(const BenchReport& report);
std::string RenderTable(const BenchReport& report);
std::string RenderJson(const BenchReport& report);

}  // namespace ostrel::bench
