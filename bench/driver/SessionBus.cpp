/*
 * Times the launcher's first paint under different D-Bus session set-ups. MeasureSessionBuses
 * walks the kVariants table and calls MeasureRun once per round, which starts a bus where the
 * variant needs one, passes its address to the launcher through the environment, waits for a new
 * paint beacon and takes everything down again. A run that fails yields NaN and a note, so a
 * variant that is run has one value per round.
 */
#include "SessionBus.h"

#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>

#include "Beacons.h"

namespace ostrel::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Longer than D-Bus's own 25 s activation timeout, so that a stall shows as a
// time, not as a missing run.
constexpr auto kPaintTimeout = 60s;

// The first two kinds start no daemon. kDebianSession uses the daemon's standard session
// configuration, and the last three run on a configuration written by WriteConfig.
enum class Bus { kDisabled, kUnset, kDebianSession, kEmpty, kPortalHangs, kA11yHangs };

struct Variant {
  const char* name;
  const char* description;
  Bus bus;
  int rounds;  // 0: the plan's; a run that waits out a timeout is not worth repeating
};

// Runs and results follow the order of this table. The name also forms the run's scratch folder,
// "bus-" plus name, so it must be usable in a path.
constexpr Variant kVariants[] = {
    {"disabled", "DBUS_SESSION_BUS_ADDRESS=disabled: (as the tests run)", Bus::kDisabled, 0},
    {"unset", "no DBUS_SESSION_BUS_ADDRESS: GLib's autolaunch, if any", Bus::kUnset, 0},
    {"debian-session", "dbus-daemon --session: every installed service activatable",
     Bus::kDebianSession, 0},
    {"no-services", "a private bus with no service at all: no portal", Bus::kEmpty, 0},
    {"portal-hangs", "the desktop portal's activation never completes", Bus::kPortalHangs, 0},
    {"a11y-hangs", "the accessibility bus's activation never completes", Bus::kA11yHangs, 0},
};

// A bus of the given kind that never sends a service's reply: each hanging
// service is a process that never takes its name.
void WriteConfig(const fs::path& folder, const std::vector<std::string>& hangingServices) {
  fs::create_directories(folder / "services");
  for (const std::string& name : hangingServices) {
    // The daemon runs Exec when a client first asks for Name. The sleep of 3600 s far outlasts
    // kPaintTimeout, so the process neither claims the name nor exits while a run is being timed.
    std::ofstream(folder / "services" / (name + ".service"))
        << "[D-BUS Service]\nName=" << name << "\nExec=/bin/sleep 3600\n";
  }
  // The only service folder listed is the one made here, so services installed on the machine
  // can't be activated; with no hanging services the bus has none to offer. With unix:dir the
  // daemon picks the socket's name itself, which is why StartBus has to read the address back.
  std::ofstream(folder / "bus.conf")
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
      << folder.string() << "</listen>\n  <servicedir>" << (folder / "services").string()
      << "</servicedir>\n  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
}

// Starts a private bus; its address, or std::nullopt when it does not come up.
std::optional<std::string> StartBus(e2e::Session& session, Bus bus, const fs::path& folder,
                                    e2e::Process& daemon) {
  // Without forking, the daemon stays the very process that the caller's handle refers to, so
  // terminating the handle ends the bus. The address is printed on descriptor 1, standard output,
  // where ReadLine picks it up.
  std::vector<std::string> argv{"dbus-daemon", "--nofork", "--print-address=1"};
  if (bus == Bus::kDebianSession) {
    argv.emplace_back("--session");
  } else {
    std::vector<std::string> hanging;
    if (bus == Bus::kPortalHangs) {
      hanging = {"org.freedesktop.portal.Desktop", "org.freedesktop.portal.Documents"};
    } else if (bus == Bus::kA11yHangs) {
      hanging = {"org.a11y.Bus"};
    }
    WriteConfig(folder, hanging);
    argv.push_back("--config-file=" + (folder / "bus.conf").string());
  }
  daemon = session.Start(argv, {}, true);
  return daemon.ReadLine(10s);
}

// A desktop's environment rather than the tests': the accessibility bridge
// and the settings database are left on.
e2e::EnvOverrides DesktopEnvironment(const std::optional<std::string>& busAddress) {
  // A std::nullopt value takes the variable out of the environment. That is also how kUnset works:
  // its address is never set, so the launcher gets no DBUS_SESSION_BUS_ADDRESS.
  e2e::EnvOverrides env{{"NO_AT_BRIDGE", std::nullopt}, {"GSETTINGS_BACKEND", std::nullopt}};
  env["DBUS_SESSION_BUS_ADDRESS"] = busAddress;
  return env;
}

// Returns the milliseconds from just before the launcher's start to its first paint, or NaN with a
// note. A start at 5,000,000,000 ns and a paint at 5,840,000,000 ns give 840.
double MeasureRun(e2e::Session& session, const Candidate& launcher, const Variant& variant,
                  const SessionBusPlan& plan, std::vector<std::string>& notes) {
  const fs::path folder = plan.scratch / ("bus-" + std::string(variant.name));
  std::error_code ignored;
  // Every round of a variant uses the same folder, so leftovers of an earlier run are cleared
  // first.
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  e2e::Process daemon;
  std::optional<std::string> address;
  if (variant.bus == Bus::kDisabled) {
    address = "disabled:";
  } else if (variant.bus != Bus::kUnset) {
    address = StartBus(session, variant.bus, folder, daemon);
    if (!address) {
      notes.push_back(std::string(variant.name) + ": the bus did not come up");
      return kNaN;
    }
  }

  // The server on plan.port outlives the runs and still holds their beacons. Counting them before
  // the start lets the wait below pass over old paints.
  const auto known = FetchBeaconTimes(plan.port, kFirstPaint);
  // Taken after the bus is up and before the launcher starts, so the result includes process
  // creation but not the daemon's own start.
  const std::int64_t spawnNs = MonotonicNowNs();
  double paintMs = kNaN;
  {
    // The inner block ends the launcher before the daemon is terminated below, so it never loses
    // its bus in mid-run. paintMs is declared outside to survive the block.
    RunningCandidate running(session, launcher, plan.scratch, DesktopEnvironment(address));
    const auto paint =
        WaitForNewBeacon(plan.port, kFirstPaint, known ? known->size() : 0, kPaintTimeout);
    if (paint) {
      paintMs = static_cast<double>(*paint - spawnNs) / 1e6;
    } else {
      notes.push_back(std::string(variant.name) + ": no first paint within 60 s");
    }
  }
  daemon.Terminate(2s);
  // Services the bus started outlive it; they are ours (orphans come to us).
  e2e::KillStrayDescendants();
  // Comes last, since the bus's socket and configuration live in this folder.
  fs::remove_all(folder, ignored);
  return paintMs;
}

}  // namespace

SessionBusResults MeasureSessionBuses(e2e::Session& session, const Candidate& launcher,
                                      const SessionBusPlan& plan) {
  SessionBusResults results;
  const bool daemonInstalled = e2e::FindOnPath("dbus-daemon").has_value();
  if (!daemonInstalled) results.notes.push_back("dbus-daemon is not installed: no private buses");
  for (const Variant& variant : kVariants) {
    const bool needsDaemon = variant.bus != Bus::kDisabled && variant.bus != Bus::kUnset;
    // Without dbus-daemon these variants are left out of the results altogether, rather than
    // listed with NaN; "disabled" and "unset" still run.
    if (needsDaemon && !daemonInstalled) continue;
    SessionBusVariantResult result{variant.name, variant.description, {}};
    const int rounds = variant.rounds > 0 ? variant.rounds : plan.rounds;
    for (int round = 1; round <= rounds; ++round) {
      result.firstPaintMs.push_back(MeasureRun(session, launcher, variant, plan, results.notes));
      std::cerr << "[bench] session bus " << variant.name << " " << round << "/" << rounds
                << ": first paint " << std::fixed << std::setprecision(0)
                << result.firstPaintMs.back() << " ms\n";
    }
    results.variants.push_back(result);
  }
  return results;
}

}  // namespace ostrel::bench
