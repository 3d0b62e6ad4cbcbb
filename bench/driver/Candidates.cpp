#include "Candidates.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace ostrel::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Services that would reach out to the network on their own.
constexpr const char* kDisabledChromiumFeatures =
    "--disable-features=MediaRouter,OptimizationHints,Translate,AutofillServerCommunication,"
    "CertificateTransparencyComponentUpdater";

// The folder layout of a user, as the session gives its own programs.
e2e::EnvOverrides UserFolders(const fs::path& root) {
  for (const char* sub : {"home", "runtime", "config", "data", "cache", "tmp"}) {
    fs::create_directories(root / sub);
  }
  // GLib and the launcher refuse a runtime folder others could enter.
  ::chmod((root / "runtime").c_str(), 0700);
  return {{"HOME", (root / "home").string()},
          {"XDG_RUNTIME_DIR", (root / "runtime").string()},
          {"XDG_CONFIG_HOME", (root / "config").string()},
          {"XDG_DATA_HOME", (root / "data").string()},
          {"XDG_CACHE_HOME", (root / "cache").string()},
          {"XDG_STATE_HOME", (root / "data" / "state").string()},
          {"TMPDIR", (root / "tmp").string()},
          {"LANG", "C.UTF-8"}};
}

}  // namespace

Candidate LauncherCandidate(const fs::path& launcher) {
  return {"ostrel", {launcher.string()}, {}, false};
}

bool IsFloorName(const std::string& name) {
  return name == "floor" || name == "floor-nocomp" || name == "floor-viewer" ||
         name == "floor-nocomp-viewer";
}

Candidate FloorCandidate(const fs::path& floor, const std::string& address,
                         const std::string& name) {
  Candidate candidate{name, {floor.string(), address}, {}, false};
  if (name.find("-nocomp") != std::string::npos) candidate.argv.emplace_back("--no-compositing");
  if (name.find("-viewer") != std::string::npos) candidate.argv.emplace_back("--document-viewer");
  return candidate;
}

Candidate BareWindowCandidate(const fs::path& bareWindow) {
  return {"gtk-window", {bareWindow.string()}, {}, false};
}

Candidate ChromiumCandidate(const fs::path& chromium, const fs::path& profileHome,
                            const std::string& address) {
  Candidate candidate{
      "chromium",
      {chromium.string(), "--app=" + address,
       "--user-data-dir=" + (profileHome / "profile").string(), "--no-first-run",
       "--disable-background-networking", "--disable-component-update", "--disable-sync",
       "--disable-default-apps", "--password-store=basic",
       // Off the network: nothing but the stand-in's address resolves,
       // and the services that would phone home stay off.
       "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1", "--no-default-browser-check",
       "--no-pings", "--disable-domain-reliability", "--disable-client-side-phishing-detection",
       "--disable-breakpad", kDisabledChromiumFeatures},
      profileHome,
      true};
  // Chromium's sandbox refuses to run as root at all.
  if (::geteuid() == 0) candidate.argv.emplace_back("--no-sandbox");
  return candidate;
}

RunningCandidate::RunningCandidate(e2e::Session& session, const Candidate& candidate,
                                   const fs::path& scratch, const e2e::EnvOverrides& extraEnv)
    : candidate_(candidate) {
  fs::path home = candidate.keptHome;
  if (home.empty()) {
    fs::create_directories(scratch);
    std::string pattern = (scratch / "run-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a run folder under " + scratch.string());
    }
    freshHome_ = pattern;
    home = freshHome_;
  }
  e2e::EnvOverrides env = UserFolders(home);
  for (const auto& [name, value] : extraEnv) env[name] = value;
  process_ = session.Start(candidate.argv, env);
}

RunningCandidate::~RunningCandidate() {
  try {
    Stop();
  } catch (...) {
    // Cleanup only: a folder that will not go is not worth ending the benchmark.
  }
}

void RunningCandidate::Stop() {
  if (process_.Valid()) {
    if (candidate_.stopsGracefully && process_.Running()) {
      // The browser process alone: it closes its helpers itself and saves its
      // profile, which a signal to the whole group would cut short.
      process_.Signal(SIGTERM);
      process_.Wait(10s);
    }
    process_.Terminate(3s);
    process_ = e2e::Process();
    // Helpers that left the group (and were adopted by us) must not idle on
    // into the next run's figures.
    e2e::KillStrayDescendants();
  }
  if (!freshHome_.empty()) {
    std::error_code ignored;
    fs::remove_all(freshHome_, ignored);
    freshHome_.clear();
  }
}

}  // namespace ostrel::bench
