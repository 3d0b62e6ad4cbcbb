// Idle after the first paint, long enough to see whether it settles: four
// 15 s spans in a row, CPU and wake-ups of the tree and of the first process.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Candidates.h"
#include "Check.h"
#include "support/x11/Session.h"

namespace ostrel::bench {

struct IdleSpan {
  double cpuMs;
  double wakeups;     // the whole tree
  double ownWakeups;  // the first process alone
};

struct IdlePlan {
  int rounds = 2;
  int spans = 4;
  std::chrono::milliseconds span{15000};
  int port = 0;
  std::filesystem::path scratch;
  std::chrono::milliseconds paintTimeout{60000};
};

struct IdleResults {
  std::vector<std::string> candidates;
  std::chrono::milliseconds span{0};
  // Per candidate, per round, the spans in order; empty for a run that never painted.
  std::map<std::string, std::vector<std::vector<IdleSpan>>> runs;
  std::vector<std::string> notes;
};

// The stand-in must already serve on plan.port. The first candidate is the
// launcher, the second the reference it is held against.
IdleResults MeasureIdleSpans(e2e::Session& session, const std::vector<Candidate>& candidates,
                             const IdlePlan& plan);

void IdleChecks(const IdleResults& results, std::vector<Check>& checks);
void RenderIdle(const IdleResults& results, std::ostringstream& out);
std::string IdleJson(const IdleResults& results);

}  // namespace ostrel::bench
