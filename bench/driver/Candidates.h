// The programs measured side by side, and how each is started and stopped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/x11/Session.h"

namespace ostrel::bench {

struct Candidate {
  std::string name;  // short, for the table and the JSON
  std::vector<std::string> argv;
  // Home, runtime, config, cache and data folders: empty for fresh ones in every
  // run (a cold start; also, the launcher's single-instance lock lives in the
  // runtime folder and must never see a previous run), or one kept folder.
  std::filesystem::path keptHome;
  // Chromium saves its profile when asked to stop and must be given the time;
  // the others are simply ended.
  bool stopsGracefully = false;
};

Candidate LauncherCandidate(const std::filesystem::path& launcher);
// Whether `name` is the floor or one of its variants: "floor", then "-nocomp"
// (hardware acceleration policy NEVER) and "-viewer" (cache model
// DOCUMENT_VIEWER) in that order.
bool IsFloorName(const std::string& name);
Candidate FloorCandidate(const std::filesystem::path& floor, const std::string& address,
                         const std::string& name);
// A bare GTK window and nothing else: how soon any window can be up.
Candidate BareWindowCandidate(const std::filesystem::path& bareWindow);
// Chromium's app mode with a profile of the benchmark's own in `profileHome`,
// kept off the network: only 127.0.0.1 resolves.
Candidate ChromiumCandidate(const std::filesystem::path& chromium,
                            const std::filesystem::path& profileHome, const std::string& address);

// A running candidate; its fresh folders go when it is stopped.
class RunningCandidate {
 public:
  // `scratch` is where fresh folders are made; `extraEnv` changes the
  // session's environment further.
  RunningCandidate(e2e::Session& session, const Candidate& candidate,
                   const std::filesystem::path& scratch, const e2e::EnvOverrides& extraEnv = {});
  ~RunningCandidate();
  RunningCandidate(const RunningCandidate&) = delete;
  RunningCandidate& operator=(const RunningCandidate&) = delete;

  e2e::Process& RunningProcess() { return process_; }
  void Stop();

 private:
  const Candidate& candidate_;
  std::filesystem::path freshHome_;
  e2e::Process process_;
};

}  // namespace ostrel::bench
