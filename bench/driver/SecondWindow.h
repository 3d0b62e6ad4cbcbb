// What a second window costs: the launcher on a page that opens one
// (window.open), its tree's memory before and after the window is up.
#pragma once

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Candidates.h"
#include "support/x11/Session.h"

namespace ostrel::bench {

struct SecondWindowPlan {
  int runs = 3;
  int port = 0;
  std::filesystem::path dropFolder;
  std::filesystem::path scratch;
  std::chrono::milliseconds settle{3000};
};

struct SecondWindowResults {
  std::vector<double> privateBeforeMb;  // one window, 3 s after its page showed
  std::vector<double> privateAfterMb;   // 3 s after the second window showed
  std::vector<double> pssBeforeMb;
  std::vector<double> pssAfterMb;
  std::vector<std::string> notes;
};

// Starts and stops a stand-in of its own: the port must be free.
SecondWindowResults MeasureSecondWindow(e2e::Session& session, const Candidate& launcher,
                                        const SecondWindowPlan& plan);

void RenderSecondWindow(const SecondWindowResults& results, std::ostringstream& out);
std::string SecondWindowJson(const SecondWindowResults& results);

}  // namespace ostrel::bench
