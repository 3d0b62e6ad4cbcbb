// The page back after its web process is killed: the launcher open on the
// start page, the engine's web process ended by SIGKILL, and the time from the
// kill to the start page's next first paint.
#pragma once

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Candidates.h"
#include "Check.h"
#include "support/x11/Session.h"

namespace ostrel::bench {

struct PageCrashPlan {
  int runs = 20;
  int port = 0;
  std::filesystem::path scratch;
  // Longer than the launcher's own time after which a new web process counts
  // as working: each kill is a first crash, not a failed restart.
  std::chrono::milliseconds between{2500};
  std::chrono::milliseconds paintTimeout{30000};
};

struct PageCrashResults {
  std::vector<double> backMs;  // kill .. first paint again; NaN when it never came
  std::vector<std::string> notes;
};

// The stand-in must already serve on plan.port.
PageCrashResults MeasurePageCrashes(e2e::Session& session, const Candidate& launcher,
                                    const PageCrashPlan& plan);

void PageCrashChecks(const PageCrashResults& results, std::vector<Check>& checks);
void RenderPageCrashes(const PageCrashResults& results, std::ostringstream& out);
std::string PageCrashJson(const PageCrashResults& results);

}  // namespace ostrel::bench
