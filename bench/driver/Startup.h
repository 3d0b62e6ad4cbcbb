// Cold start to first paint, memory after the start, and the cost of idling:
// one fresh process per run, candidates interleaved round by round.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Candidates.h"
#include "support/x11/Session.h"

namespace ostrel::bench {

// One run of one candidate; NaN where the run did not get that far.
struct StartupSample {
  double firstPaintMs;
  double pssMb;
  double privateMb;
  double processes;
  double idleCpuMs;
  double idleWakeups;     // the whole process tree
  double idleOwnWakeups;  // the first process alone: the launcher's own code runs there
};

struct StartupPlan {
  int rounds = 7;
  int port = 0;
  std::filesystem::path scratch;
  std::chrono::milliseconds settle{3000};  // from first paint to the memory reading
  std::chrono::milliseconds idle{10000};
  std::chrono::milliseconds paintTimeout{60000};
};

struct StartupResults {
  std::vector<std::string> candidates;  // in the order they ran within a round
  // Per candidate, one sample per round, so that index i pairs runs of one round.
  std::map<std::string, std::vector<StartupSample>> samples;
  std::vector<std::string> notes;
};

// The stand-in must already serve on plan.port.
StartupResults MeasureStartups(e2e::Session& session, const std::vector<Candidate>& candidates,
                               const StartupPlan& plan);

}  // namespace ostrel::bench
