/*
 * Helpers for tests that drive the launcher against the local web application. What the pages
 * reported is fetched over HTTP as JSON and searched as plain text, so the checks depend on its
 * exact spacing. Other helpers start the application on a given page, catch what gets opened
 * outside the launcher, and find its web process.
 */
#include "harness/LocalAppFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "support/Http.h"

namespace ostrel::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string LocalAppTest::Beacons() {
  const HttpResponse beacons = HttpGet(Session::LauncherPort(), "/api/beacons");
  return beacons.status == 200 ? beacons.body : std::string();
}

// True once the name's list holds something. For "ready" the '[' lies 8 characters past the key's
// start, and the one after it must not be ']'. That last test catches an empty list with more JSON
// behind it.
bool LocalAppTest::BeaconArrived(const std::string& name) {
  const std::string body = Beacons();
  const auto key = body.find("\"" + name + "\":[");
  return key != std::string::npos && body.compare(key + name.size() + 3, 3, "[]") != 0 &&
         body[key + name.size() + 4] != ']';
}

// Counts commas and adds one, so [5,9] gives 2; the empty list is caught first, as it would count
// as 1.
int LocalAppTest::ShownCount(const std::string& path) {
  const std::string body = Beacons();
  const auto key = body.find("\"shown " + path + "\":[");
  if (key == std::string::npos) return 0;
  const auto open = body.find('[', key);
  const auto close = body.find(']', open);
  if (close == open + 1) return 0;
  return 1 + static_cast<int>(std::count(body.begin() + static_cast<long>(open),
                                         body.begin() + static_cast<long>(close), ','));
}

Process LocalAppTest::StartAppOn(const std::string& page, const std::string& id,
                                 std::vector<std::string> extra) {
  extra.push_back("--start-redirect");
  extra.push_back(page + (id.empty() ? "" : "?click=" + id));
  return XSession().StartLocalApp(extra);
}

// The failure does not stop the test: the caller gets 0 and goes on.
WindowId LocalAppTest::WaitForLauncherWindow() {
  const auto window = X().WaitForWindow(Session::LauncherTitle(), 20s);
  if (!window) ADD_FAILURE() << "no launcher window";
  return window.value_or(0);
}

bool LocalAppTest::ShowsLogo(WindowId window) {
  return X().Capture(window).MostlyBackgroundWithCentralContent(kWhite, 0.9);
}

fs::path LocalAppTest::RegisterRecorder(const std::vector<std::string>& types) {
  const fs::path record = XSession().TempDir() / "opened.txt";
  // The script appends one argument per line, so several opens add up in the record.
  const fs::path script = XSession().TempDir() / "record-open";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record.string()
        << "'; done\n";
  }
  // The block above has closed the script by now: Linux refuses to run a file still open for
  // writing.
  chmod(script.c_str(), 0755);
  const fs::path applications = XSession().DataHome() / "applications";
  fs::create_directories(applications);
  std::ofstream defaults(XSession().ConfigHome() / "mimeapps.list");
  defaults << "[Default Applications]\n";
  for (std::size_t i = 0; i < types.size(); ++i) {
    const bool scheme = types[i].rfind("x-scheme-handler/", 0) == 0;
    const std::string entry = "ostrel-test-recorder-" + std::to_string(i) + ".desktop";
    std::ofstream(applications / entry)
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script.string()
        << (scheme ? " %u" : " %f") << "\nMimeType=" << types[i] << ";\nNoDisplay=true\n";
    defaults << types[i] << "=" << entry << "\n";
  }
  return record;
}

// A missing file reads as empty, as the record does before the first open.
std::string LocalAppTest::ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<pid_t> LocalAppTest::WebProcessOf(const Process& launcher,
                                                const std::vector<pid_t>& gone) {
  for (const pid_t pid : ProcessTree(launcher.Pid())) {
    if (std::find(gone.begin(), gone.end(), pid) != gone.end()) continue;
    const std::string comm = ReadAll("/proc/" + std::to_string(pid) + "/comm");
    // The kernel cuts comm to 15 characters, hence the missing last letter. A process that has
    // ended meanwhile reads as empty and is passed over.
    if (comm.rfind("WebKitWebProces", 0) == 0) return pid;
  }
  return std::nullopt;
}

}  // namespace ostrel::e2e
