/*
 * Measures what a second window adds to the memory of the launcher's process tree.
 * MeasureSecondWindow repeats MeasureOne, which starts a demo app and a launcher, waits for the
 * page's beacons, and reads the tree's memory on either side of a key press that opens the window.
 * The readings gather in parallel vectors, where one index stands for one run, and the rendering
 * and JSON functions only read them.
 */
#include "SecondWindow.h"

#include <iomanip>
#include <iostream>
#include <limits>
#include <thread>

#include "Beacons.h"
#include "Json.h"
#include "ProcessTree.h"
#include "Stats.h"
#include "support/Wait.h"

namespace ostrel::bench {
namespace {

using namespace std::chrono_literals;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The stand-in's demo page whose key O opens a window it writes into; that
// window reports once it reaches its opener.
constexpr const char* kOpenerPage = "/demo/new-window";
constexpr const char* kOpenerShown = "shown /demo/new-window";
constexpr const char* kSecondShown = "shown /demo/new-window/opener-seen";

// A failed fetch counts as "not yet", so the caller's polling goes on until its own timeout. Any
// beacon of that name will do, old or new, which relies on each run starting its own app.
bool Arrived(int port, const char* name) {
  const auto times = FetchBeaconTimes(port, name);
  return times && !times->empty();
}

// Lists the tree anew on each call, so processes begun for the second window are counted too.
// 204800 KB is stored as 200.0 MB.
void ReadMemory(pid_t root, std::vector<double>& privateMb, std::vector<double>& pssMb) {
  const TreeMemory memory = ReadTreeMemory(ProcessTree(root));
  privateMb.push_back(static_cast<double>(memory.privateKb) / 1024.0);
  pssMb.push_back(static_cast<double>(memory.pssKb) / 1024.0);
}

bool MeasureOne(e2e::Session& session, const Candidate& launcher, const SecondWindowPlan& plan,
                SecondWindowResults& results) {
  e2e::Process app = session.StartLocalApp(
      {"--drop-folder", plan.dropFolder.string(), "--start-redirect", kOpenerPage}, plan.port);
  RunningCandidate running(session, launcher, plan.scratch);
  const pid_t root = running.RunningProcess().Pid();
  // The key press further down goes to the window that has the focus, so the launcher's window
  // must be the active one first. The test of window comes first because the last lambda
  // dereferences it.
  const auto window = session.X().WaitForWindow(e2e::Session::LauncherTitle(), 60s);
  if (!window || !e2e::WaitUntil([&] { return Arrived(plan.port, kOpenerShown); }, 60s) ||
      !e2e::WaitUntil([&] { return session.X().ActiveWindow() == *window; }, 30s)) {
    results.notes.push_back("second window: the opener page never came up with the focus");
    return false;
  }
  std::this_thread::sleep_for(plan.settle);
  ReadMemory(root, results.privateBeforeMb, results.pssBeforeMb);
  session.UserInput().Key("o");
  if (!e2e::WaitUntil([&] { return Arrived(plan.port, kSecondShown); }, 30s)) {
    // The "before" values are already stored, so NaN keeps all four vectors the same length and
    // the pairs aligned.
    results.privateAfterMb.push_back(kNaN);
    results.pssAfterMb.push_back(kNaN);
    results.notes.push_back("second window: it never reported from its opener");
    return false;
  }
  std::this_thread::sleep_for(plan.settle);
  ReadMemory(root, results.privateAfterMb, results.pssAfterMb);
  running.Stop();
  app.Terminate();
  return true;
}

// Subtracts run by run: after {260, 275} and before {200, 210} give {60, 65}. A NaN on either side
// stays NaN.
std::vector<double> Differences(const std::vector<double>& after,
                                const std::vector<double>& before) {
  std::vector<double> differences;
  for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
    differences.push_back(after[i] - before[i]);
  return differences;
}

}  // namespace

SecondWindowResults MeasureSecondWindow(e2e::Session& session, const Candidate& launcher,
                                        const SecondWindowPlan& plan) {
  SecondWindowResults results;
  for (int run = 1; run <= plan.runs; ++run) {
    // The first failed run ends the series, and earlier readings are kept. After a success, back()
    // below has a value to read.
    if (!MeasureOne(session, launcher, plan, results)) break;
    std::cerr << "[bench] second window " << run << "/" << plan.runs << ": private "
              << Fixed(results.privateBeforeMb.back(), 1) << " -> "
              << Fixed(results.privateAfterMb.back(), 1) << " MB\n";
  }
  return results;
}

// "Added" is the spread of the per-run differences, so it need not equal the gap between the two
// medians shown: 100, 200, 300 growing to 150, 210, 390 has medians 200 and 210, yet a median gain
// of 50.
void RenderSecondWindow(const SecondWindowResults& results, std::ostringstream& out) {
  out << "\nA second window (window.open from the demo page), the launcher's tree; MB, median "
         "(min-max)\n";
  out << "  private, one window " << std::setw(20) << SpreadText(results.privateBeforeMb, 1)
      << "   with the second " << std::setw(20) << SpreadText(results.privateAfterMb, 1)
      << "   added " << SpreadText(Differences(results.privateAfterMb, results.privateBeforeMb), 1)
      << "\n";
  out << "  PSS, one window     " << std::setw(20) << SpreadText(results.pssBeforeMb, 1)
      << "   with the second " << std::setw(20) << SpreadText(results.pssAfterMb, 1) << "   added "
      << SpreadText(Differences(results.pssAfterMb, results.pssBeforeMb), 1) << "\n";
}

std::string SecondWindowJson(const SecondWindowResults& results) {
  return json::Object({{"private_before_mb", json::Numbers(results.privateBeforeMb)},
                       {"private_after_mb", json::Numbers(results.privateAfterMb)},
                       {"pss_before_mb", json::Numbers(results.pssBeforeMb)},
                       {"pss_after_mb", json::Numbers(results.pssAfterMb)},
                       {"notes", json::Strings(results.notes)}});
}

}  // namespace ostrel::bench
