// How soon the launcher shows its page once the local web application answers:
// after a start while nothing answered, and after a restart of the server under
// an open page.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Candidates.h"
#include "support/x11/Session.h"

namespace ostrel::bench {

struct RecoveryPlan {
  int coldRuns = 20;
  int restartCycles = 10;
  std::chrono::milliseconds minDelay{500};
  std::chrono::milliseconds maxDelay{3000};
  unsigned seed = 1200;
  int port = 0;
  std::filesystem::path localApp;
  std::filesystem::path dropFolder;
  std::filesystem::path scratch;
};

struct RecoveryResults {
  // Launcher first, the stand-in after a random delay.
  std::vector<double> delayMs;
  std::vector<double> fromListeningMs;  // the stand-in listens .. the page's first paint
  // The launcher's first connection to it .. first paint; NaN when the
  // benchmark's own request came first.
  std::vector<double> fromFirstRequestMs;
  // Server stopped, a link followed in the outage, the server started again as
  // soon as the launcher showed it noticed: listening .. first paint.
  std::vector<double> restartFromListeningMs;
  std::vector<std::string> notes;
};

RecoveryResults MeasureRecovery(e2e::Session& session, const Candidate& launcher,
                                const RecoveryPlan& plan);

}  // namespace ostrel::bench
