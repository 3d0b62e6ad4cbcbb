// A desktop whose accessibility bus never answers. GTK's accessibility bridge
// and the engine each ask the session bus where that bus is, and used to wait
// for the answer, for as long as D-Bus's own timeout of 25 s, before the
// window showed. The launcher asks, and shows its window and page while the
// bus still holds the answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "harness/Fixture.h"
#include "support/Http.h"
#include "support/Process.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

// Well below the 25 s after which a launcher that waited would have gone on.
constexpr auto kShownWithin = 15s;

class StalledAccessibilityBusTest : public LauncherTest {
 protected:
  void TearDown() override {
    launcher_ = Process();
    localApp_ = Process();
    bus_ = Process();
    LauncherTest::TearDown();
  }

  // A session bus of the test's own on which the accessibility bus's service
  // can be started but never comes up: the bus holds the answer for an hour.
  // The service notes in `asked_` that it was started, that is, asked for.
  std::optional<std::string> StartStalledBus() {
    const fs::path folder = XSession().Root() / "stalled-bus";
    fs::create_directories(folder / "services");
    asked_ = folder / "asked";
    std::ofstream(folder / "services" / "org.a11y.Bus.service")
        << "[D-BUS Service]\nName=org.a11y.Bus\nExec=/bin/sh -c 'touch " << asked_.string()
        << "; exec sleep 3600'\n";
    std::ofstream(folder / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
        << folder.string() << "</listen>\n  <servicedir>" << (folder / "services").string()
        << "</servicedir>\n  <limit name=\"service_start_timeout\">3600000</limit>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
           "  </policy>\n</busconfig>\n";
    bus_ = XSession().Start({"dbus-daemon", "--nofork", "--nopidfile", "--print-address=1",
                             "--config-file=" + (folder / "bus.conf").string()},
                            {}, true);
    return bus_.ReadLine(10s);
  }

  static bool FirstPaintArrived() {
    const HttpResponse beacons = HttpGet(Session::LauncherPort(), "/api/beacons");
    return beacons.status == 200 && beacons.body.find("\"first-paint\":[") != std::string::npos &&
           beacons.body.find("\"first-paint\":[]") == std::string::npos;
  }

  Process bus_;
  Process localApp_;
  Process launcher_;
  fs::path asked_;
};

TEST_F(StalledAccessibilityBusTest, TheWindowAndPageShowWhileTheBusHoldsItsAnswer) {
  if (!FindOnPath("dbus-daemon")) GTEST_SKIP() << "needs dbus-daemon, which is not installed";
  const auto address = StartStalledBus();
  ASSERT_TRUE(address.has_value() && !address->empty()) << "the private bus did not come up";
  localApp_ = XSession().StartLocalApp();
  // As on a desktop: the bridge on, the bus the desktop's.
  launcher_ = XSession().StartLauncher(
      {{"DBUS_SESSION_BUS_ADDRESS", *address}, {"NO_AT_BRIDGE", std::nullopt}});

  EXPECT_TRUE(X().WaitForWindow(Session::LauncherTitle(), kShownWithin).has_value())
      << XSession().LogText(launcher_);
  EXPECT_TRUE(WaitUntil([] { return FirstPaintArrived(); }, kShownWithin))
      << "the start page was not shown";
  // The launcher did ask for the bus (it has not given up on accessibility),
  // and the answer is still to come.
  EXPECT_TRUE(fs::exists(asked_)) << "the accessibility bus was never asked for";
  EXPECT_TRUE(launcher_.Running());
}

}  // namespace
}  // namespace ostrel::e2e
