#include "FirstWindow.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <set>
#include <thread>

#include "Beacons.h"
#include "Json.h"
#include "PaintWatcher.h"
#include "Stats.h"
#include "support/x11/Image.h"

namespace ostrel::bench {
namespace {

using namespace std::chrono_literals;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNsPerMs = 1e6;
// These two must equal the names the candidates are created with. If they differed, the logo would
// not be looked for and the checks would find no samples.
constexpr const char* kLauncher = "ostrel";
constexpr const char* kBareWindow = "gtk-window";
// The server texts are also the keys of the samples, so writing and reading must use the same
// constants.
constexpr const char* kServerUp = "server up";
constexpr const char* kServerDown = "server down";
// The window list is read whenever the X server maps a window, then the
// window's area whenever the server draws (4 MB at most each time, tens of
// milliseconds on a loaded machine), and at least this often: the reads tell
// what the window shows, the server's record when it came to show it. Reading
// all the time instead (the window list every millisecond, the area every
// 4 ms) kept the X server busy while the program being timed waited for it.
constexpr auto kLookInterval = 20ms;
// A frame is on the screen when most of the window's area has changed from the
// desktop under it; the tolerance absorbs dithering, not content.
constexpr double kPaintedFraction = 0.5;
constexpr int kPixelTolerance = 8;
// The logo test of the end-to-end tests: white all over but for the picture.
constexpr double kLogoBackground = 0.9;

// Uses this process's monotonic clock, while MsBetween works on the X server's. The two have
// different origins, so a difference must stay within one of them.
double MsSince(std::int64_t fromNs) {
  return static_cast<double>(MonotonicNowNs() - fromNs) / kNsPerMs;
}

// Returns the first listed window that was not there before the spawn and can be seen; a new
// window that is not viewable yet is passed over until a later look.
std::optional<e2e::WindowId> NewViewableWindow(e2e::X11& x, const std::set<e2e::WindowId>& known) {
  for (const e2e::WindowId window : x.ClientWindows()) {
    if (known.count(window) == 0 && x.IsMappedViewable(window)) return window;
  }
  return std::nullopt;
}

// From 4294967290 to 10 gives 16 ms.
double MsBetween(std::uint32_t fromServerMs, std::uint32_t toServerMs) {
  // The server's clock is 32 bits of milliseconds: the difference survives a wrap.
  return static_cast<double>(static_cast<std::uint32_t>(toServerMs - fromServerMs));
}

// Runs one candidate once. Each pass of the loop looks for the window, captures its area between
// two marks, and tests the capture for a frame and a logo. The window list and the desktop image
// must be taken before the spawn, since they define what counts as new and as painted.
FirstWindowSample MeasureOne(e2e::Session& session, PaintWatcher& paints,
                             const Candidate& candidate, const FirstWindowPlan& plan, bool serverUp,
                             std::vector<std::string>& notes) {
  // NaN also serves as "not found yet" in the loop below, so the first time found for a stage is
  // not overwritten.
  FirstWindowSample sample{kNaN, kNaN, kNaN};
  e2e::X11& x = session.X();
  const auto clients = x.ClientWindows();
  const std::set<e2e::WindowId> known(clients.begin(), clients.end());
  const e2e::Image desktop = x.CaptureScreen();
  const bool launcher = candidate.name == kLauncher;
  // The server lives through all rounds, so its list already holds paints of earlier runs; only an
  // entry beyond this count belongs to this one.
  const std::size_t knownPaints = [&] {
    const auto times = serverUp ? FetchBeaconTimes(plan.port, kFirstPaint) : std::nullopt;
    return times ? times->size() : 0;
  }();

  // The mark's round trip (well under a millisecond) comes before the spawn:
  // times from it are late by that much at most.
  const auto spawnMark = paints.Place();
  if (!spawnMark) {
    notes.push_back("first window: the X server's marks did not come back");
    return sample;
  }
  const std::int64_t spawnNs = MonotonicNowNs();
  // The destructor stops the candidate on every way out of this function. The start time was read
  // just before, so making the run's folders is included in the times.
  RunningCandidate running(session, candidate, plan.scratch);
  const std::int64_t deadlineNs = spawnNs + std::chrono::nanoseconds(plan.timeout).count();
  // Frame and logo can first succeed in different passes, so each keeps its own mark of the last
  // look that failed. Both begin at the spawn, which lets a success on the very first look reach
  // back that far.
  PaintWatcher::Mark frameFailed = *spawnMark;
  PaintWatcher::Mark logoFailed = *spawnMark;
  std::optional<e2e::WindowId> window;
  while (MonotonicNowNs() < deadlineNs) {
    // Read before looking, not after: a change that arrives during this pass is then newer than
    // the count given to the wait at the end.
    const std::size_t changesSeen = paints.ChangesSeen();
    if (!window) {
      window = NewViewableWindow(x, known);
      // This is the moment the window was noticed here, unlike the frame and logo times, which
      // come from the server's record.
      if (window) sample.mappedMs = MsSince(spawnNs);
    }
    if (window) {
      // Asked again in each pass, so that a window that has moved or grown is compared over its
      // present area.
      const auto area = x.Geometry(*window);
      const auto before = paints.Place();
      if (area && before) {
        const e2e::Image shown = x.CaptureRect(*area);
        const auto after = paints.Place();
        const auto timed = [&](PaintWatcher::Mark& lastFailed, bool found) {
          if (!found || !after) {
            // The mark before the capture, not the one after: the content may have been drawn
            // while the capture was under way. If a look from 100 to 105 fails and one from 120 to
            // 125 succeeds, the drawing searched is that from 100 to 120 and from 120 to 125.
            lastFailed = *before;
            return kNaN;
          }
          return MsBetween(spawnMark->serverMs,
                           DrawnAt(paints.DrawnBetween(lastFailed, *before, *area),
                                   paints.DrawnBetween(*before, *after, *area), before->serverMs));
        };
        if (std::isnan(sample.frameMs)) {
          sample.frameMs =
              timed(frameFailed, shown.FractionDifferent(desktop.Crop(*area), kPixelTolerance) >
                                     kPaintedFraction);
        }
        if (launcher && std::isnan(sample.logoMs)) {
          sample.logoMs = timed(
              logoFailed, shown.MostlyBackgroundWithCentralContent(e2e::kWhite, kLogoBackground));
        }
      }
      // Other candidates have no logo to wait for, so their run ends with the first frame.
      const bool logoSettled = !launcher || !std::isnan(sample.logoMs);
      if (!std::isnan(sample.frameMs) && logoSettled) break;
      // With the server up the page may cover the logo before a read sees it.
      if (launcher && serverUp && !std::isnan(sample.frameMs)) {
        const auto times = FetchBeaconTimes(plan.port, kFirstPaint);
        // The page has painted, so waiting longer for the logo is pointless; logoMs stays NaN.
        if (times && times->size() > knownPaints) break;
      }
    }
    paints.WaitForChangeAfter(changesSeen, kLookInterval);
  }
  // Only a missing frame is noted. A logo that was not seen shows as NaN alone.
  if (std::isnan(sample.frameMs)) {
    notes.push_back(candidate.name + (serverUp ? " (server up)" : " (server down)") +
                    ": no window on the screen within " +
                    std::to_string(plan.timeout.count() / 1000) + " s");
  }
  return sample;
}

std::optional<e2e::Process> StartStandIn(e2e::Session& session, const FirstWindowPlan& plan) {
  try {
    return session.StartLocalApp({"--drop-folder", plan.dropFolder.string()}, plan.port);
  } catch (const std::exception&) {
    // A server that fails to start costs only the passes that need it; the caller notes it and
    // goes on.
    return std::nullopt;
  }
}

std::vector<double> Column(const FirstWindowResults& results, const std::string& server,
                           const std::string& candidate, double FirstWindowSample::*member) {
  std::vector<double> values;
  const auto byServer = results.samples.find(server);
  if (byServer == results.samples.end()) return values;
  const auto found = byServer->second.find(candidate);
  if (found == byServer->second.end()) return values;
  for (const FirstWindowSample& sample : found->second) values.push_back(sample.*member);
  return values;
}

}  // namespace

FirstWindowResults MeasureFirstWindows(e2e::Session& session,
                                       const std::vector<Candidate>& candidates,
                                       const FirstWindowPlan& plan) {
  FirstWindowResults results;
  PaintWatcher paints(session.DisplayName());
  for (const Candidate& candidate : candidates) results.candidates.push_back(candidate.name);
  for (const bool serverUp : {true, false}) {
    const char* server = serverUp ? kServerUp : kServerDown;
    std::optional<e2e::Process> app;
    if (serverUp) {
      app = StartStandIn(session, plan);
      if (!app) {
        results.notes.push_back("first window: the stand-in did not start");
        continue;
      }
    }
    for (int round = 1; round <= plan.rounds; ++round) {
      // All candidates run once before the next round begins, so that a slow spell of the machine
      // falls on neighbours of the same round.
      for (const Candidate& candidate : candidates) {
        const FirstWindowSample sample =
            MeasureOne(session, paints, candidate, plan, serverUp, results.notes);
        results.samples[server][candidate.name].push_back(sample);
        std::cerr << "[bench] first window, " << server << ", round " << round << "/" << plan.rounds
                  << " " << candidate.name << ": mapped " << std::fixed << std::setprecision(0)
                  << sample.mappedMs << " ms, frame " << sample.frameMs << " ms, logo "
                  << sample.logoMs << " ms\n";
        std::this_thread::sleep_for(500ms);
      }
    }
    // Must come before the next pass, which measures with the server down.
    if (app) app->Terminate();
  }
  return results;
}

void FirstWindowChecks(const FirstWindowResults& results, std::vector<Check>& checks) {
  // The first limit, and the one it came down to.
  for (const double limit : {1.5, 1.2}) {
    for (const char* server : {kServerUp, kServerDown}) {
      const std::string target =
          "logo <= " + Fixed(limit, 1) + "x a bare GTK window's map, " + server;
      // Pairs the launcher's logo with the bare window's map from the same round and server state.
      const auto ratio =
          MedianPairRatio(Column(results, server, kLauncher, &FirstWindowSample::logoMs),
                          Column(results, server, kBareWindow, &FirstWindowSample::mappedMs));
      if (!ratio) {
        checks.push_back({target, "", std::nullopt});
        continue;
      }
      // The unrounded ratio decides: 1.3 meets the limit of 1.5 and misses 1.2, and 1.204 misses
      // 1.2 as well although two decimals show 1.20.
      checks.push_back({target, Fixed(*ratio, 2) + "x", *ratio <= limit});
    }
  }
}

void RenderFirstWindows(const FirstWindowResults& results, std::ostringstream& out) {
  constexpr int kLabel = 26;
  constexpr int kCell = 18;
  out << "\nFirst window, from the spawn, read from the screen; ms, median (min-max)\n";
  for (const char* server : {kServerUp, kServerDown}) {
    out << std::left << std::setw(kLabel) << server;
    for (const std::string& name : results.candidates)
      out << std::right << std::setw(kCell) << name;
    out << "\n";
    // Pointers to members let one loop print all three rows.
    const std::pair<const char*, double FirstWindowSample::*> rows[] = {
        {"  window mapped", &FirstWindowSample::mappedMs},
        {"  first frame", &FirstWindowSample::frameMs},
        {"  logo shown", &FirstWindowSample::logoMs}};
    for (const auto& [label, member] : rows) {
      out << std::left << std::setw(kLabel) << label;
      for (const std::string& name : results.candidates)
        out << std::right << std::setw(kCell)
            << SpreadText(Column(results, server, name, member), 0);
      out << "\n";
    }
  }
}

std::string FirstWindowJson(const FirstWindowResults& results) {
  std::vector<std::pair<std::string, std::string>> servers;
  for (const auto& [server, byCandidate] : results.samples) {
    std::vector<std::pair<std::string, std::string>> candidates;
    for (const auto& [name, samples] : byCandidate) {
      candidates.emplace_back(
          name, json::Object(
                    {{"mapped_ms",
                      json::Numbers(Column(results, server, name, &FirstWindowSample::mappedMs))},
                     {"first_frame_ms",
                      json::Numbers(Column(results, server, name, &FirstWindowSample::frameMs))},
                     {"logo_ms",
                      json::Numbers(Column(results, server, name, &FirstWindowSample::logoMs))}}));
    }
    servers.emplace_back(server, json::Object(candidates));
  }
  // The maps sort candidates by name, so the order in which they ran is written separately. A
  // server state that was skipped does not appear under "runs"; its note says why.
  return json::Object({{"order", json::Strings(results.candidates)},
                       {"runs", json::Object(servers)},
                       {"notes", json::Strings(results.notes)}});
}

}  // namespace ostrel::bench
