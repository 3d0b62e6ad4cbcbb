// Time to the first window, read from outside as a person sees it: when a new
// window of the candidate is mapped, when its first frame is on the screen,
// and (the launcher) when it shows the logo. With the server up and down.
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

// One run; NaN where the run did not get that far.
struct FirstWindowSample {
  double mappedMs;  // spawn .. a new client window is viewable
  double frameMs;   // spawn .. most of its area differs from the desktop before
  double logoMs;    // spawn .. it shows the logo alone (white, a picture in the middle)
};

struct FirstWindowPlan {
  int rounds = 5;
  int port = 0;
  std::filesystem::path localApp;
  std::filesystem::path dropFolder;
  std::filesystem::path scratch;
  std::chrono::milliseconds timeout{30000};
};

struct FirstWindowResults {
  std::vector<std::string> candidates;  // in the order they ran within a round
  // By "server up" / "server down", then candidate: one sample per round.
  std::map<std::string, std::map<std::string, std::vector<FirstWindowSample>>> samples;
  std::vector<std::string> notes;
};

// Starts and stops the stand-in itself: the port must be free.
FirstWindowResults MeasureFirstWindows(e2e::Session& session,
                                       const std::vector<Candidate>& candidates,
                                       const FirstWindowPlan& plan);

void FirstWindowChecks(const FirstWindowResults& results, std::vector<Check>& checks);
void RenderFirstWindows(const FirstWindowResults& results, std::ostringstream& out);
std::string FirstWindowJson(const FirstWindowResults& results);

}  // namespace ostrel::bench
