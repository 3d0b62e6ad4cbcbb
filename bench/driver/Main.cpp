// The benchmark driver: runs the launcher, the bare engine and Chromium side by
// side on one private desktop, times the recovery from a missing server and the
// drop copies, and prints a table and writes the same figures as JSON.
// bench/run builds everything and calls this; see docs/BENCHMARKS.md.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Candidates.h"
#include "CopyBench.h"
#include "FirstWindow.h"
#include "IdleSpans.h"
#include "PageCrash.h"
#include "Recovery.h"
#include "Report.h"
#include "SecondWindow.h"
#include "SessionBus.h"
#include "Startup.h"
#include "support/Http.h"
#include "support/Process.h"
#include "support/x11/Session.h"

#ifndef OSTREL_BENCH_FLOOR_PATH
#error "OSTREL_BENCH_FLOOR_PATH must name the floor program"
#endif
#ifndef OSTREL_BENCH_BARE_WINDOW_PATH
#error "OSTREL_BENCH_BARE_WINDOW_PATH must name the bare window program"
#endif
#ifndef OSTREL_BENCH_COPY_PATH
#error "OSTREL_BENCH_COPY_PATH must name the copy program"
#endif

namespace {

namespace fs = std::filesystem;
using namespace ostrel::bench;

// What a run without arguments does: all the sections, with these counts.
struct Options {
  fs::path resultsDir = "bench/results";
  fs::path work = "bench-work";
  std::set<std::string> sections{"startup",     "window",   "idle",       "second-window",
                                 "session-bus", "recovery", "page-crash", "copies"};
  // Used by the startup section alone; the other sections choose their own candidates.
  std::vector<std::string> candidates{"ostrel", "floor", "chromium", "floor-nocomp"};
  int rounds = 7;
  int recoveryRuns = 20;
  int restartCycles = 10;
  int windowRounds = 5;
  int idleRounds = 2;
  int crashRuns = 20;
  // Even, so that each copier goes first equally often: the first read after
  // dropping the page cache is at times much slower on a virtual disk.
  int copyRounds = 6;
  int busRounds = 2;
};

// Empty parts are dropped: "a,,b," gives "a" and "b".
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

const char* kUsage =
    "usage: ostrel-bench [--results-dir DIR] [--work DIR]\n"
    "                    [--sections startup,window,idle,second-window,session-bus,\n"
    "                                recovery,page-crash,copies]\n"
    "                    [--candidates ostrel,floor,chromium,floor-nocomp] [--rounds N]\n"
    "                    (floor variants: floor-nocomp, floor-viewer, floor-nocomp-viewer)\n"
    "                    [--recovery-runs N] [--restart-cycles N] [--copy-rounds N]\n"
    "                    [--bus-rounds N] [--window-rounds N] [--idle-rounds N]\n"
    "                    [--crash-runs N]\n";

// Reads the arguments as pairs of name and value. False means that the usage text is due;
// `options` may then be partly changed and is not to be used.
bool ParseOptions(int argc, char** argv, Options& options) {
  const std::set<std::string> knownSections{"startup",       "window",      "idle",
                                            "second-window", "session-bus", "recovery",
                                            "page-crash",    "copies"};
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    // Every option takes a value, so a name in the last place is an error. This also brings up the
    // usage text for a lone --help.
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    // std::stoi throws both for text that is no number and for one too large for an int; either
    // ends in the usage text.
    try {
      if (name == "--results-dir") {
        options.resultsDir = value;
      } else if (name == "--work") {
        options.work = value;
      } else if (name == "--sections") {
        const auto parts = SplitCommas(value);
        // The list replaces the default set instead of adding to it. An unknown name is refused,
        // so that a misspelt section does not just go missing from the results.
        options.sections = {parts.begin(), parts.end()};
        for (const auto& part : parts) {
          if (knownSections.count(part) == 0) return false;
        }
      } else if (name == "--candidates") {
        options.candidates = SplitCommas(value);
        for (const auto& part : options.candidates) {
          if (part != "ostrel" && part != "chromium" && !IsFloorName(part)) return false;
        }
      } else if (name == "--rounds") {
        options.rounds = std::stoi(value);
      } else if (name == "--recovery-runs") {
        options.recoveryRuns = std::stoi(value);
      } else if (name == "--restart-cycles") {
        options.restartCycles = std::stoi(value);
      } else if (name == "--copy-rounds") {
        options.copyRounds = std::stoi(value);
      } else if (name == "--bus-rounds") {
        options.busRounds = std::stoi(value);
      } else if (name == "--window-rounds") {
        options.windowRounds = std::stoi(value);
      } else if (name == "--idle-rounds") {
        options.idleRounds = std::stoi(value);
      } else if (name == "--crash-runs") {
        options.crashRuns = std::stoi(value);
      } else {
        return false;
      }
    } catch (const std::exception&) {
      return false;  // a number that is none
    }
  }
  // Zero is allowed for the restart cycles alone; the other counts need at least one run.
  return options.rounds > 0 && options.recoveryRuns > 0 && options.restartCycles >= 0 &&
         options.copyRounds > 0 && options.busRounds > 0 && options.windowRounds > 0 &&
         options.idleRounds > 0 && options.crashRuns > 0;
}

// Runs the command through the shell and returns its standard output without trailing newlines and
// spaces. Errors are not reported: a missing program or package gives an empty string, and the
// report then has a gap where the version would be.
std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    // Output longer than the buffer arrives in pieces, which are joined.
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    ::pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

// The text must fit in 63 characters and the closing zero. The two formats used here need 19 and
// 15.
std::string LocalTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::array<char, 64> text{};
  std::strftime(text.data(), text.size(), format, &local);
  return text.data();
}

// Taken before any section runs, so that the uptime line shows the load the machine had at the
// start. main adds the second reading once everything has run.
MachineState DescribeMachine(const std::optional<fs::path>& chromium) {
  MachineState machine;
  machine.startedAt = LocalTime("%Y-%m-%d %H:%M:%S");
  // The standard library gives 0 here when it cannot tell the number.
  machine.cpus = static_cast<int>(std::thread::hardware_concurrency());
  machine.uptimeBefore = CommandOutput("uptime");
  machine.versions.push_back("WebKitGTK " +
                             CommandOutput("dpkg-query -W -f '${Version}' libwebkit2gtk-4.1-0") +
                             ", GTK " + CommandOutput("dpkg-query -W -f '${Version}' libgtk-3-0"));
  if (chromium) machine.versions.push_back(CommandOutput(chromium->string() + " --version"));
  machine.versions.push_back("kernel " + CommandOutput("uname -r") +
                             "; desktop: Xvfb 1280x800x24 + icewm, software rendering");
  return machine;
}

// Builds the candidates in the order they were asked for.
std::vector<Candidate> StartupCandidates(const Options& options,
                                         const std::optional<fs::path>& chromium,
                                         const std::string& address, BenchReport& report) {
  std::vector<Candidate> candidates;
  for (const std::string& name : options.candidates) {
    if (name == "ostrel") {
      candidates.push_back(LauncherCandidate(ostrel::e2e::Session::LauncherPath()));
    } else if (IsFloorName(name)) {
      candidates.push_back(FloorCandidate(OSTREL_BENCH_FLOOR_PATH, address, name));
    } else if (name == "chromium") {
      // Without Chromium the run goes on with the others, and a note in the report explains the
      // gap.
      if (chromium) {
        candidates.push_back(
            ChromiumCandidate(*chromium, fs::absolute(options.work / "chromium-home"), address));
      } else {
        report.notes.push_back("chromium is not installed: left out");
      }
    }
  }
  return candidates;
}

// Runs the chosen desktop sections one after the other, on one session and one port. The local app
// runs here only for the middle block (startup, session-bus, idle, page-crash). The window,
// second-window and recovery sections get the drop folder in their plans instead and run while
// this function has no app up, so moving a section across that border changes what it measures.
void RunDesktopSections(const Options& options, const std::optional<fs::path>& chromium,
                        BenchReport& report) {
  ostrel::e2e::Session session;
  const int port = ostrel::e2e::Session::LauncherPort();
  // Absolute, so that the path also holds for a child process with another working directory.
  const fs::path drop = fs::absolute(options.work / "drop");
  fs::create_directories(drop);
  const fs::path scratch = fs::absolute(options.work / "runs");
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/?nopopup";

  const auto wanted = [&](const char* section) { return options.sections.count(section) != 0; };
  const Candidate launcher = LauncherCandidate(ostrel::e2e::Session::LauncherPath());
  if (wanted("window")) {
    FirstWindowPlan plan;
    plan.rounds = options.windowRounds;
    plan.port = port;
    plan.dropFolder = drop;
    plan.scratch = scratch;
    std::vector<Candidate> candidates{launcher, BareWindowCandidate(OSTREL_BENCH_BARE_WINDOW_PATH),
                                      FloorCandidate(OSTREL_BENCH_FLOOR_PATH, address, "floor")};
    // Chromium takes part here whenever it is installed, whatever --candidates says.
    if (chromium) {
      candidates.push_back(
          ChromiumCandidate(*chromium, fs::absolute(options.work / "chromium-home"), address));
    }
    report.firstWindows = MeasureFirstWindows(session, candidates, plan);
  }
  if (wanted("startup") || wanted("session-bus") || wanted("idle") || wanted("page-crash")) {
    // One app serves all four sections. The idle and page-crash measurements require a server
    // already on the port, so this start must come before them.
    ostrel::e2e::Process app = session.StartLocalApp({"--drop-folder", drop.string()});
    if (options.sections.count("startup") != 0) {
      StartupPlan plan;
      plan.rounds = options.rounds;
      plan.port = port;
      plan.scratch = scratch;
      report.startup =
          MeasureStartups(session, StartupCandidates(options, chromium, address, report), plan);
    }
    if (options.sections.count("session-bus") != 0) {
      SessionBusPlan plan;
      plan.rounds = options.busRounds;
      plan.port = port;
      plan.scratch = scratch;
      report.sessionBuses = MeasureSessionBuses(
          session, LauncherCandidate(ostrel::e2e::Session::LauncherPath()), plan);
    }
    if (wanted("idle")) {
      IdlePlan plan;
      plan.rounds = options.idleRounds;
      plan.port = port;
      plan.scratch = scratch;
      // The pair is fixed, whatever --candidates says: IdleChecks looks up "ostrel" and
      // "floor-nocomp" by name, and without either it has no medians to compare.
      report.idle = MeasureIdleSpans(
          session, {launcher, FloorCandidate(OSTREL_BENCH_FLOOR_PATH, address, "floor-nocomp")},
          plan);
    }
    if (wanted("page-crash")) {
      PageCrashPlan plan;
      plan.runs = options.crashRuns;
      plan.port = port;
      plan.scratch = scratch;
      report.pageCrashes = MeasurePageCrashes(session, launcher, plan);
    }
    // Ended before the next sections: the recovery one times the way back from a missing server,
    // so this app must no longer answer on the port.
    app.Terminate();
  }
  if (wanted("second-window")) {
    SecondWindowPlan plan;
    plan.port = port;
    plan.dropFolder = drop;
    plan.scratch = scratch;
    report.secondWindow = MeasureSecondWindow(session, launcher, plan);
  }
  if (options.sections.count("recovery") != 0) {
    RecoveryPlan plan;
    plan.coldRuns = options.recoveryRuns;
    plan.restartCycles = options.restartCycles;
    plan.port = port;
    // Recovery gets the program's path, not a running process, as the server has to be absent at
    // first.
    plan.localApp = ostrel::e2e::Session::LocalAppPath();
    plan.dropFolder = drop;
    plan.scratch = scratch;
    report.recovery =
        MeasureRecovery(session, LauncherCandidate(ostrel::e2e::Session::LauncherPath()), plan);
  }
}

}  // namespace

// Returns 2 for wrong arguments, 1 for a missing tool, a taken port or an exception, and otherwise
// 0. The measured figures do not affect the exit code.
int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    const auto chromium = ostrel::e2e::FindOnPath("chromium");
    BenchReport report;
    report.machine = DescribeMachine(chromium);
    // The desktop is skipped only when "copies" is the sole section. With "copies,idle" the set
    // has two members, so the desktop part runs first and the copies after it.
    if (options.sections.count("copies") == 0 || options.sections.size() > 1) {
      const std::string missing = ostrel::e2e::Session::MissingTools();
      if (!missing.empty()) {
        std::cerr << "ostrel-bench: needs " << missing << "\n";
        return 1;
      }
      // Tested before anything is started: a foreign server on this port would answer in place of
      // the local app and spoil the figures.
      if (ostrel::e2e::PortInUse(ostrel::e2e::Session::LauncherPort())) {
        std::cerr << "ostrel-bench: port " << ostrel::e2e::Session::LauncherPort()
                  << " is taken; run the benchmark in a network namespace of its own "
                     "(bench/run does)\n";
        return 1;
      }
      RunDesktopSections(options, chromium, report);
    }
    if (options.sections.count("copies") != 0) {
      CopyPlan plan;
      plan.work = fs::absolute(options.work / "copy");
      plan.copyTool = OSTREL_BENCH_COPY_PATH;
      plan.rounds = options.copyRounds;
      report.copies = MeasureCopies(plan);
    }
    report.machine.uptimeAfter = CommandOutput("uptime");

    // Printed and flushed before any file is touched, so that the figures are not lost if the
    // results folder cannot be created.
    const std::string table = RenderTable(report);
    std::cout << table << std::flush;
    fs::create_directories(options.resultsDir);
    // The time in the name keeps the JSON of earlier runs, whereas latest.txt is overwritten by
    // each run.
    const fs::path results = options.resultsDir / ("bench-" + LocalTime("%Y%m%d-%H%M%S") + ".json");
    std::ofstream(results) << RenderJson(report);
    std::ofstream(options.resultsDir / "latest.txt") << table;
    std::cout << "\nFigures written to " << results.string() << "\n";
  } catch (const std::exception& error) {
    std::cerr << "ostrel-bench: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
