// A fixture for tests that drive the launcher through the stand-in's demo pages:
// starting on a page, the stand-in's beacons, the launcher's window, and a
// recorder registered as the desktop's handler for what the launcher opens.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness/Fixture.h"

namespace ostrel::e2e {

class LocalAppTest : public LauncherTest {
 protected:
  // The stand-in's beacons as JSON; empty when it does not answer.
  std::string Beacons();
  // Whether the beacon `name` has been stamped at least once.
  bool BeaconArrived(const std::string& name);
  // How often the page at `path` was shown (each showing sends a beacon).
  int ShownCount(const std::string& path);

  // Starts the stand-in so that the launcher starts on `page` and presses the
  // element `id` there once (none when empty).
  Process StartAppOn(const std::string& page, const std::string& id,
                     std::vector<std::string> extra = {});
  // The launcher's main window; a failure and 0 when none comes.
  WindowId WaitForLauncherWindow();
  // The logo alone: white all over but for a small picture in the middle.
  bool ShowsLogo(WindowId window);

  // A program that appends what it is asked to open, a line each, to the
  // returned file, registered as the desktop's handler for `types` (MIME types
  // get the file's path, x-scheme-handler/... types the address).
  std::filesystem::path RegisterRecorder(const std::vector<std::string>& types);

  static std::string ReadAll(const std::filesystem::path& path);
  // The engine's web process among the launcher's descendants, other than those
  // in `gone` (killed ones may linger until the launcher reaps them).
  static std::optional<pid_t> WebProcessOf(const Process& launcher,
                                           const std::vector<pid_t>& gone = {});
};

}  // namespace ostrel::e2e
