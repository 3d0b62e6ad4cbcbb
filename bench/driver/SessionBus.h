// Start-up of the launcher on the kinds of D-Bus session a desktop may have:
// WebKitGTK is known to stall at start on desktops whose session bus has no
// working desktop portal. Each bus is private to one run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Candidates.h"
#include "support/x11/Session.h"

namespace ostrel::bench {

struct SessionBusPlan {
  int rounds = 2;
  int port = 0;
  std::filesystem::path scratch;
};

struct SessionBusVariantResult {
  std::string name;
  std::string description;
  std::vector<double> firstPaintMs;  // NaN: no paint within the timeout
};

struct SessionBusResults {
  std::vector<SessionBusVariantResult> variants;
  std::vector<std::string> notes;
};

// The stand-in must already serve on plan.port.
SessionBusResults MeasureSessionBuses(e2e::Session& session, const Candidate& launcher,
                                      const SessionBusPlan& plan);

}  // namespace ostrel::bench
