// Files dragged from another program and dropped on the launcher's page land in
// the drop folder, and the launcher then shows the local application's import
// page, which lists them. Drags that name no file of this machine, and drags
// that the page itself starts, are no drops.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "OstrelConstants.h"
#include "harness/AccessibleTree.h"
#include "harness/Fixture.h"
#include "support/Files.h"
#include "support/Http.h"
#include "support/Process.h"
#include "support/Wait.h"

#ifndef OSTREL_DRAGSOURCE_PATH
#error "OSTREL_DRAGSOURCE_PATH must name the drag source test program"
#endif

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kWindowTimeout = 60s;
constexpr auto kPageTimeout = 30s;
constexpr auto kDropTimeout = 15s;
constexpr const char* kDragSourceTitle = "Ostrel test drag source";
// The unit in which the large files of the long drops are written and checked.
constexpr std::size_t kLargeBlock = std::size_t{1} << 20;

fs::path DropFolder() { return fs::path(std::string(ostrel::kDropFolder)); }

using test_support::ReadFile;
using test_support::WriteFile;

std::string LastBytes(const fs::path& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const auto size = static_cast<std::size_t>(in.tellg());
  in.seekg(static_cast<std::streamoff>(size - std::min(size, count)));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string RandomBytes(std::size_t size) {
  std::mt19937 engine(12345);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string data(size, '\0');
  std::generate(data.begin(), data.end(), [&] { return static_cast<char>(byte(engine)); });
  return data;
}

std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

bool StrictlyInside(const fs::path& path, const fs::path& folder) {
  const fs::path relative =
      fs::weakly_canonical(path).lexically_relative(fs::weakly_canonical(folder));
  return !relative.empty() && *relative.begin() != "." && *relative.begin() != "..";
}

// `path` with every byte but the unreserved ones and "/" percent-encoded, as
// an address carries it.
std::string PercentEncoded(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || std::string_view("-._~/").find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      encoded += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return encoded;
}

// How often a browser has shown the page at `path` so far: the stand-in's
// pages report each showing.
int Showings(const std::string& path) {
  const HttpResponse response = HttpGet(Session::LauncherPort(), "/api/beacons");
  const std::string key = "\"shown " + path + "\":[";
  const auto start = response.body.find(key);
  if (start == std::string::npos) return 0;
  const auto end = response.body.find(']', start);
  const std::string times = response.body.substr(start + key.size(), end - start - key.size());
  return times.empty() ? 0 : static_cast<int>(std::count(times.begin(), times.end(), ',')) + 1;
}

int ImportPageShowings() { return Showings(std::string(kImportPath)); }

bool StartPageShown() {
  return HttpGet(Session::LauncherPort(), "/api/beacons").body.find("\"first-paint\":[") !=
         std::string::npos;
}

class DropTest : public LauncherTest {
 protected:
  void SetUp() override {
    // The tests empty the drop folder: never one outside this build's tree, such
    // as the folder of an installed copy.
    const fs::path build = Session::LauncherPath().parent_path();
    if (!StrictlyInside(DropFolder(), build)) {
      GTEST_SKIP() << "the drop folder " << DropFolder() << " is not inside the build tree; "
                   << "configure with -DOSTREL_DROP_FOLDER=" << (build / "test-drop/").string();
    }
    if (!fs::exists(OSTREL_DRAGSOURCE_PATH)) {
      GTEST_SKIP() << "the drag source is not built: " << OSTREL_DRAGSOURCE_PATH;
    }
    LauncherTest::SetUp();
    if (IsSkipped()) return;
    fs::remove_all(DropFolder());
    fs::create_directories(DropFolder());
    sources_ = XSession().TempDir() / "to drop";
    fs::create_directories(sources_);
  }

  // The programs go before their desktop does.
  void TearDown() override {
    dragSource_ = Process();
    launcher_ = Process();
    app_ = Process();
    LauncherTest::TearDown();
  }

  // The stand-in serving the drop folder, and the launcher with its start page
  // painted (or, with `startPage`, that page shown instead). Returns the
  // launcher's page area.
  // A share under the sources whose reads never answer (a hung network share),
  // unmounted when it goes.
  struct StalledShare {
    StalledShare(fs::path at, Process mounted) : path(std::move(at)), mount(std::move(mounted)) {}
    StalledShare(const StalledShare&) = delete;
    StalledShare& operator=(const StalledShare&) = delete;
    ~StalledShare() {
      mount.Terminate();
      ::umount2(path.c_str(), MNT_DETACH);
    }
    fs::path path;
    Process mount;
  };

  // nullptr, with the reason in `whyNot`, where this machine cannot mount one.
  std::unique_ptr<StalledShare> MountStalledShare(std::string& whyNot) {
    if (::getuid() != 0 || !fs::exists("/dev/fuse")) {
      whyNot = "mounting needs root and FUSE";
      return nullptr;
    }
    const fs::path path = sources_ / "share";
    fs::create_directories(path);
    auto share = std::make_unique<StalledShare>(
        path, XSession().Start({OSTREL_STALLEDMOUNT_PATH, path.string()}, {}, true));
    if (share->mount.ReadLine(10s) != std::optional<std::string>("ready")) {
      whyNot = "no FUSE mount here: " + XSession().LogText(share->mount);
      return nullptr;
    }
    return share;
  }

  Rect StartLauncher(const std::string& startPage = {}) {
    std::vector<std::string> appArgs{"--drop-folder", DropFolder().string()};
    if (!startPage.empty()) appArgs.insert(appArgs.end(), {"--start-redirect", startPage});
    app_ = XSession().StartLocalApp(appArgs);
    launcher_ = XSession().StartLauncher({{"LANG", "C.UTF-8"}});
    const auto window = X().WaitForWindow(Session::LauncherTitle(), kWindowTimeout);
    EXPECT_TRUE(window.has_value()) << XSession().LogText(launcher_);
    if (!window) return {};
    const std::string shownPath = startPage.substr(0, startPage.find('?'));
    EXPECT_TRUE(
        WaitUntil([&] { return startPage.empty() ? StartPageShown() : Showings(shownPath) > 0; },
                  kPageTimeout))
        << XSession().LogText(launcher_);
    return X().Geometry(*window).value_or(Rect{});
  }

  // A program offering `files` for dragging, in a small window over the launcher.
  Rect StartDragSource(const std::vector<fs::path>& files) {
    return StartDragSource(std::vector<std::string>(files.begin(), files.end()));
  }
  // The same with its arguments as they are ("--uris" and addresses).
  Rect StartDragSource(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{OSTREL_DRAGSOURCE_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    dragSource_ = XSession().Start(argv, {}, true);
    const auto window = X().WaitForWindow(kDragSourceTitle, kWindowTimeout);
    EXPECT_TRUE(window.has_value()) << XSession().LogText(dragSource_);
    if (!window) return {};
    const Rect frame{40, 80, 260, 180};
    X().MoveResize(*window, frame);
    std::optional<Rect> placed;
    EXPECT_TRUE(WaitUntil(
        [&] {
          placed = X().Geometry(*window);
          return placed && frame.contains(placed->Centre()) && X().IsMappedViewable(*window);
        },
        kPageTimeout));
    return placed.value_or(Rect{});
  }

  // Presses on `from`, moves to `to` in small steps, as a hand does, and lets
  // the two programs agree on the drop before releasing.
  void DragAndDrop(Point from, Point to, bool shift = false) {
    UserInput().MoveTo(from);
    std::this_thread::sleep_for(100ms);
    if (shift) UserInput().KeyDown(Input::Keysym("Shift_L"));
    UserInput().Press();
    constexpr int kSteps = 40;
    for (int i = 1; i <= kSteps; ++i) {
      std::this_thread::sleep_for(25ms);
      UserInput().MoveTo(
          {from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
    }
    std::this_thread::sleep_for(400ms);
    UserInput().Release();
    if (shift) UserInput().KeyUp(Input::Keysym("Shift_L"));
  }

  // The lines the drag source printed up to the end of its drag.
  std::vector<std::string> DragReport() {
    std::vector<std::string> lines;
    dragSource_.WaitForLine(
        [&](const std::string& line) {
          lines.push_back(line);
          return line == "drag-end";
        },
        kDropTimeout);
    return lines;
  }

  fs::path Source(const std::string& name, const std::string& data) {
    const fs::path path = sources_ / name;
    WriteFile(path, data);
    return path;
  }

  // A point on the page, well away from the drag source and the window's edges.
  static Point OnThePage(const Rect& page) {
    return {page.x + page.width * 3 / 4, page.y + page.height * 2 / 3};
  }

  // Three files of 800 MiB, real bytes (not holes), each its own, with the page
  // cache dropped where that is allowed, so that copying them takes a while.
  std::vector<fs::path> LargeSources() {
    constexpr std::size_t kBlocksPerFile = 800;
    const std::string block = RandomBytes(kLargeBlock);
    std::vector<fs::path> large;
    for (const char* name : {"large one.bin", "large two.bin", "large three.bin"}) {
      large.push_back(sources_ / name);
      std::ofstream out(large.back(), std::ios::binary | std::ios::trunc);
      out << name;
      for (std::size_t i = 0; i < kBlocksPerFile; ++i) out.write(block.data(), kLargeBlock);
      out.close();
      fs::resize_file(large.back(), kLargeBlock * kBlocksPerFile);
    }
    ::sync();
    std::ofstream("/proc/sys/vm/drop_caches") << "3\n";
    return large;
  }

  // The bar lies along the foot of the page; its lowest rows are its own
  // background, dark over any page.
  bool BarShown(const Rect& page) {
    const Rect barFoot{page.x, page.y + page.height - 3, page.width / 2, 2};
    return X().CaptureRect(barFoot).FractionNear(Rgb{45, 45, 45}, 40) > 0.9;
  }

  static void ExpectWholeCopy(const fs::path& copy, const fs::path& original) {
    ASSERT_TRUE(fs::exists(original)) << "not a dropped file";
    EXPECT_EQ(fs::file_size(copy), fs::file_size(original));
    EXPECT_TRUE(LastBytes(copy, kLargeBlock) == LastBytes(original, kLargeBlock)) << "bytes differ";
  }

  // The copies are large: gone again at once.
  static void RemoveLargeCopies(const std::vector<fs::path>& large) {
    for (const fs::path& file : large) fs::remove(DropFolder() / file.filename());
  }

  fs::path sources_;
  Process app_;
  Process launcher_;
  Process dragSource_;
};

TEST_F(DropTest, DroppedFilesAreCopiedWholeAndTheImportPageListsThem) {
  const std::string binary = RandomBytes(300 * 1024);
  WriteFile(DropFolder() / "already there.txt", "the first one stays");
  const std::vector<fs::path> files{
      Source("data.bin", binary),
      Source("name with spaces.txt", "spaces\n"),
      Source("Grüße, 表 & ünïcødé.txt", "non-ASCII\n"),
      Source("already there.txt", "a second one must not replace it"),
  };
  fs::create_directory(sources_ / "a folder");

  const Rect page = StartLauncher();
  ASSERT_FALSE(page.empty());
  std::vector<fs::path> offered = files;
  offered.push_back(sources_ / "a folder");
  const Rect source = StartDragSource(offered);
  ASSERT_FALSE(source.empty());
  const int showingsBefore = ImportPageShowings();

  DragAndDrop(source.Centre(), OnThePage(page));

  const std::set<std::string> expected{"data.bin", "name with spaces.txt",
                                       "Grüße, 表 & ünïcødé.txt", "already there.txt"};
  EXPECT_TRUE(WaitUntil([&] { return Listing(DropFolder()) == expected; }, kDropTimeout))
      << ::testing::PrintToString(Listing(DropFolder())) << "\n"
      << ::testing::PrintToString(DragReport());
  EXPECT_TRUE(ReadFile(DropFolder() / "data.bin") == binary) << "the copy's bytes differ";
  EXPECT_EQ(ReadFile(DropFolder() / "name with spaces.txt"), "spaces\n");
  EXPECT_EQ(ReadFile(DropFolder() / "Grüße, 表 & ünïcødé.txt"), "non-ASCII\n");
  EXPECT_EQ(ReadFile(DropFolder() / "already there.txt"), "the first one stays");
  const std::vector<std::string> report = DragReport();
  EXPECT_NE(std::find(report.begin(), report.end(), "drop-accepted"), report.end())
      << "the drag source was not told the drop succeeded: " << ::testing::PrintToString(report);

  EXPECT_TRUE(WaitUntil([&] { return ImportPageShowings() == showingsBefore + 1; }, kPageTimeout))
      << "the launcher did not show the import page";
  // Once: one drop, one page.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(ImportPageShowings(), showingsBefore + 1);

  const HttpResponse importPage = HttpGet(Session::LauncherPort(), std::string(kImportPath));
  for (const char* listed : {"data.bin", "name with spaces.txt", "Grüße, 表 &amp; ünïcødé.txt"})
    EXPECT_NE(importPage.body.find(listed), std::string::npos) << listed;
}

TEST_F(DropTest, AMoveIsRefusedSoTheDragSourceNeverDeletesItsFiles) {
  // A file manager deletes the originals after a drop taken as a move, even
  // those whose copy was refused because the name was taken. Shift asks for a
  // move and nothing else.
  const std::vector<fs::path> files{Source("moved.txt", "the original")};

  const Rect page = StartLauncher();
  ASSERT_FALSE(page.empty());
  const Rect source = StartDragSource(files);
  ASSERT_FALSE(source.empty());
  const int showingsBefore = ImportPageShowings();

  DragAndDrop(source.Centre(), OnThePage(page), /*shift=*/true);

  const std::vector<std::string> report = DragReport();
  EXPECT_NE(std::find(report.begin(), report.end(), "drag-end"), report.end())
      << ::testing::PrintToString(report);
  EXPECT_EQ(std::find(report.begin(), report.end(), "drag-data-delete"), report.end())
      << "the drag source was told to delete its files";
  EXPECT_TRUE(fs::is_empty(DropFolder())) << ::testing::PrintToString(Listing(DropFolder()));
  EXPECT_EQ(ImportPageShowings(), showingsBefore) << "a refused drop is no drop";
}

TEST_F(DropTest, ADragThatNamesNoFileOfThisMachineIsRefusedAndKeepsThePage) {
  // A file that exists here, named as a file of another host: it is not this
  // machine's file, whatever its path.
  const std::string remote =
      "file://otherhost" + PercentEncoded(Source("remote.txt", "not from here").string());
  const std::vector<std::pair<std::string, std::vector<std::string>>> drags{
      {"an empty list", {"--uris"}},
      {"a link dragged from a browser", {"--uris", "https://example.org/page.html"}},
      {"a file of another host", {"--uris", remote}},
  };

  const Rect page = StartLauncher();
  ASSERT_FALSE(page.empty());
  const int showingsBefore = ImportPageShowings();
  for (const auto& [what, arguments] : drags) {
    SCOPED_TRACE(what);
    const Rect source = StartDragSource(arguments);
    ASSERT_FALSE(source.empty());

    DragAndDrop(source.Centre(), OnThePage(page));

    const std::vector<std::string> report = DragReport();
    const bool refused = std::find(report.begin(), report.end(), "drop-refused") != report.end();
    EXPECT_TRUE(refused) << "the drop was not refused: " << ::testing::PrintToString(report);
    // Nothing was posted: no copy, and the import page does not open.
    EXPECT_FALSE(WaitUntil(
        [&] { return !fs::is_empty(DropFolder()) || ImportPageShowings() != showingsBefore; }, 2s))
        << "counted as a drop: " << ::testing::PrintToString(Listing(DropFolder()));
    // The next drag source has the same title: this one's window goes first.
    dragSource_ = Process();
    ASSERT_TRUE(WaitUntil([&] { return X().CountWindows(kDragSourceTitle) == 0; }, kPageTimeout));
  }
}

TEST_F(DropTest, ADragThatThePageStartsIsNoDropWhateverFileItNames) {
  // A page offers a private file of the user for dragging; released anywhere
  // over the window, the drag must not copy it into the drop folder, which
  // every user of the machine can list.
  const fs::path secret = sources_ / "private" / "secret.txt";
  fs::create_directories(secret.parent_path());
  WriteFile(secret, "for the owner only");
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  const std::string uri = "file://" + PercentEncoded(secret.string());
  const std::string dragPage = "/demo/drag";

  const Rect page = StartLauncher(dragPage + "?uri=" + PercentEncoded(uri));
  ASSERT_FALSE(page.empty());
  const int showingsBefore = ImportPageShowings();
  const Point from = OnThePage(page);

  DragAndDrop(from, {page.x + page.width / 4, from.y});

  EXPECT_TRUE(WaitUntil([&] { return Showings(dragPage + "/dragstart") == 1; }, kDropTimeout))
      << "the page's drag never started";
  EXPECT_TRUE(WaitUntil([&] { return Showings(dragPage + "/dragend-none") == 1; }, kDropTimeout))
      << "the page's drag did not end refused: "
      << HttpGet(Session::LauncherPort(), "/api/beacons").body;
  // No copy, and the page stays: the import page does not open.
  EXPECT_FALSE(WaitUntil(
      [&] { return !fs::is_empty(DropFolder()) || ImportPageShowings() != showingsBefore; }, 2s))
      << "counted as a drop: " << ::testing::PrintToString(Listing(DropFolder()));
  EXPECT_EQ(Showings(dragPage), 1);
}

// Large files, copied by the launcher on a thread of its own: the window stays
// alive (it paints, the hand-over answers a second start and brings it to the
// front), a bar over the page shows how far the copies are, Escape stops them
// and leaves no partial file, and the import page opens once, when the copies
// ended. A drop of a small file shows no bar.
TEST_F(DropTest, ALongDropKeepsTheWindowAliveShowsItsProgressAndCanBeStopped) {
  const std::vector<fs::path> large = LargeSources();
  const fs::path small = Source("small.txt", "small\n");

  const Rect page = StartLauncher();
  ASSERT_FALSE(page.empty());
  const auto window = X().FindWindow(Session::LauncherTitle());
  ASSERT_TRUE(window.has_value());
  const Rect barArea{page.x, page.y + page.height - 30, page.width, 30};
  const auto barShown = [&] { return BarShown(page); };

  // A small drop: copied at once, the import page, no bar.
  int showings = ImportPageShowings();
  Rect source = StartDragSource(std::vector<fs::path>{small});
  ASSERT_FALSE(source.empty());
  DragAndDrop(source.Centre(), OnThePage(page));
  EXPECT_TRUE(WaitUntil([&] { return ImportPageShowings() == showings + 1; }, kPageTimeout));
  EXPECT_EQ(ReadFile(DropFolder() / "small.txt"), "small\n");
  EXPECT_FALSE(barShown()) << "a small drop showed the progress bar";
  dragSource_ = Process();
  ASSERT_TRUE(WaitUntil([&] { return X().CountWindows(kDragSourceTitle) == 0; }, kPageTimeout));

  // The large drop.
  showings = ImportPageShowings();
  source = StartDragSource(large);
  ASSERT_FALSE(source.empty());
  DragAndDrop(source.Centre(), OnThePage(page));
  ASSERT_TRUE(WaitUntil(barShown, kDropTimeout)) << "no progress bar";
  EXPECT_EQ(ImportPageShowings(), showings) << "the import page opened before the copies ended";

  // The window paints: the bar moves on (or goes once the copies end).
  const Image before = X().CaptureRect(barArea);
  EXPECT_TRUE(WaitUntil([&] { return X().CaptureRect(barArea).FractionDifferent(before, 16) > 0; },
                        kPageTimeout))
      << "the window did not paint while copying";

  // A second start is handed over: it ends with 255, and the window comes to the front.
  const auto dragWindow = X().FindWindow(kDragSourceTitle);
  ASSERT_TRUE(dragWindow.has_value());
  X().Activate(*dragWindow);
  WaitUntil([&] { return X().ActiveWindow() == dragWindow; }, 5s);
  Process second = XSession().StartLauncher({{"LANG", "C.UTF-8"}});
  EXPECT_EQ(second.Wait(60s), std::optional<int>(255)) << XSession().LogText(second);
  EXPECT_TRUE(WaitUntil([&] { return X().ActiveWindow() == window; }, kPageTimeout))
      << "the running window did not come to the front";

  // Escape stops the copies; the import page opens all the same, once.
  UserInput().Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return ImportPageShowings() == showings + 1; }, 60s));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(ImportPageShowings(), showings + 1);
  // What is in the folder is whole: no partial copy, no temporary.
  for (const auto& entry : fs::directory_iterator(DropFolder())) {
    const std::string name = entry.path().filename();
    SCOPED_TRACE(name);
    if (name == "small.txt") continue;
    EXPECT_TRUE(std::find(large.begin(), large.end(), sources_ / name) != large.end());
    ExpectWholeCopy(entry.path(), sources_ / name);
  }
  RemoveLargeCopies(large);
}

TEST_F(DropTest, ClosingTheWindowDuringALongDropAsksWhetherToStopTheCopies) {
  const std::vector<fs::path> large = LargeSources();
  const Rect page = StartLauncher();
  ASSERT_FALSE(page.empty());
  const auto window = X().FindWindow(Session::LauncherTitle());
  ASSERT_TRUE(window.has_value());
  const Rect source = StartDragSource(large);
  ASSERT_FALSE(source.empty());
  DragAndDrop(source.Centre(), OnThePage(page));
  ASSERT_TRUE(WaitUntil([&] { return BarShown(page); }, kDropTimeout)) << "no progress bar";
  const auto dialogUp = [&] {
    const auto active = X().ActiveWindow();
    return active.has_value() && active != window && X().Pid(*active) == launcher_.Pid();
  };
  // As a person closes it: the window is in front, and the question comes over it.
  const auto closeWindow = [&] {
    X().Activate(*window);
    WaitUntil([&] { return X().ActiveWindow() == window; }, kPageTimeout);
    X().Close(*window);
  };

  // "Keep copying" (Escape in the question): the window stays.
  closeWindow();
  ASSERT_TRUE(WaitUntil(dialogUp, kPageTimeout)) << "no question";
  UserInput().Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return !dialogUp(); }, kPageTimeout));
  EXPECT_EQ(launcher_.Wait(1s), std::nullopt) << "the launcher ended";
  EXPECT_TRUE(X().FindWindow(Session::LauncherTitle()).has_value());

  // "Stop copying": the launcher ends as after any close, with nothing partial.
  closeWindow();
  ASSERT_TRUE(WaitUntil(dialogUp, kPageTimeout)) << "no question";
  UserInput().Key("s", kAlt);
  EXPECT_EQ(launcher_.Wait(60s), std::optional<int>(0)) << XSession().LogText(launcher_);
  for (const auto& entry : fs::directory_iterator(DropFolder())) {
    SCOPED_TRACE(entry.path().filename().string());
    ExpectWholeCopy(entry.path(), sources_ / entry.path().filename());
  }
  RemoveLargeCopies(large);
}

// A source on a mount that stops answering (a hung share): its reads never
// return. The window stays alive after Cancel, closing ends the launcher within
// two seconds all the same, and the drop folder is left as it was.
TEST_F(DropTest, ASourceThatStopsAnsweringHoldsUpNeitherTheWindowNorTheClose) {
  std::string whyNot;
  const std::unique_ptr<StalledShare> stalled = MountStalledShare(whyNot);
  if (!stalled) GTEST_SKIP() << whyNot;
  const fs::path& share = stalled->path;

  const Rect page = StartLauncher();
  ASSERT_FALSE(page.empty());
  const auto window = X().FindWindow(Session::LauncherTitle());
  ASSERT_TRUE(window.has_value());
  const Rect source = StartDragSource(std::vector<fs::path>{share / "stalled.bin"});
  ASSERT_FALSE(source.empty());
  DragAndDrop(source.Centre(), OnThePage(page));
  ASSERT_TRUE(WaitUntil([&] { return BarShown(page); }, kDropTimeout)) << "no progress bar";

  // Cancel: the window answers a second start while the share still holds
  // the read the copy was waiting for.
  UserInput().Key("Escape");
  Process second = XSession().StartLauncher({{"LANG", "C.UTF-8"}});
  EXPECT_EQ(second.Wait(20s), std::optional<int>(255)) << XSession().LogText(second);

  // Closing: a question if the copy has not yet taken note (answered "Stop
  // copying"); either way the launcher ends within two seconds.
  X().Activate(*window);
  WaitUntil([&] { return X().ActiveWindow() == window; }, kPageTimeout);
  X().Close(*window);
  const auto asked = [&] {
    const auto active = X().ActiveWindow();
    return active.has_value() && active != window && X().Pid(*active) == launcher_.Pid();
  };
  if (WaitUntil([&] { return asked() || !launcher_.Running(); }, 5s) && asked())
    UserInput().Key("s", kAlt);
  EXPECT_EQ(launcher_.Wait(2s), std::optional<int>(0)) << "the launcher waited for the share";
  EXPECT_TRUE(fs::is_empty(DropFolder())) << ::testing::PrintToString(Listing(DropFolder()));
}

// The copy bar as a screen reader reads it and reaches it from the keyboard.
// The copy is held at a known share: a first file copied whole, then one as
// large on a share whose reads never answer.
class AccessibleDropTest : public DropTest {
 protected:
  SessionOptions OptionsForSession() const override {
    SessionOptions options;
    options.accessibility = true;
    return options;
  }

  void SetUp() override {
    if (!AccessibleTree::ToolBuilt()) GTEST_SKIP() << "the AT-SPI reader is not built";
    DropTest::SetUp();
  }

  void TearDown() override {
    // The share lets go of the copy it holds before the launcher is ended.
    stalled_.reset();
    if (!first_.empty()) fs::remove(DropFolder() / first_.filename());
    DropTest::TearDown();
  }

  // Reads the tree until `found` holds for it; the last tree read.
  template <typename Found>
  AccessibleTree TreeWhere(Found found, std::chrono::milliseconds timeout = kDropTimeout) {
    AccessibleTree tree;
    WaitUntil(
        [&] {
          tree = AccessibleTree::Read(XSession(), "");
          return found(tree);
        },
        timeout, 250ms);
    return tree;
  }

  static bool HeldHalfway(const AccessibleTree& tree) {
    const AccessibleObject* progress = tree.Find("progress bar", "Copy progress");
    return progress != nullptr && progress->showing && progress->value.has_value() &&
           *progress->value > 0.49 && *progress->value < 0.51;
  }

  // The launcher with a drop held half way; the tree read then. Empty, with
  // the reason in `whyNot`, where no share can be mounted that holds it.
  AccessibleTree DropHeldHalfway(std::string& whyNot) {
    stalled_ = MountStalledShare(whyNot);
    if (!stalled_) return {};
    const fs::path& share = stalled_->path;
    // As large as the held file, and a hole: copied in a moment.
    first_ = sources_ / "first.bin";
    WriteFile(first_, "");
    fs::resize_file(first_, fs::file_size(share / "stalled.bin"));

    const Rect page = StartLauncher();
    EXPECT_FALSE(page.empty());
    if (page.empty()) return {};
    const Rect source = StartDragSource(std::vector<fs::path>{first_, share / "stalled.bin"});
    EXPECT_FALSE(source.empty());
    if (source.empty()) return {};
    DragAndDrop(source.Centre(), OnThePage(page));
    return TreeWhere(HeldHalfway, kDropTimeout * 2);
  }

  std::unique_ptr<StalledShare> stalled_;
  fs::path first_;
};

TEST_F(AccessibleDropTest, TheCopyBarsProgressIsReadWithItsValueTextAndCancel) {
  std::string whyNot;
  const AccessibleTree tree = DropHeldHalfway(whyNot);
  if (!stalled_) GTEST_SKIP() << whyNot;
  ASSERT_TRUE(HeldHalfway(tree)) << tree.Text();
  const AccessibleObject* progress = tree.Find("progress bar", "Copy progress");
  EXPECT_FALSE(progress->description.empty()) << "the bar's line of text is not its description";
  const AccessibleObject* bar = tree.Find("status bar", "Copying dropped files");
  ASSERT_NE(bar, nullptr) << tree.Text();
  EXPECT_TRUE(bar->showing);
  const AccessibleObject* cancel = tree.Find("push button", "Cancel");
  ASSERT_NE(cancel, nullptr) << tree.Text();
  EXPECT_TRUE(cancel->showing);
  EXPECT_FALSE(cancel->description.empty());

  UserInput().Key("Escape");
}

// Whether an object with `role` (and `name`, unless empty) has the focus.
bool HasFocus(const AccessibleTree& tree, const std::string& role, const std::string& name = {}) {
  for (const AccessibleObject& object : tree.Objects()) {
    if (object.focused && object.role == role && (name.empty() || object.name == name)) return true;
  }
  return false;
}

bool CancelFocused(const AccessibleTree& tree) { return HasFocus(tree, "push button", "Cancel"); }

// The page has the focus: the engine says so of its document while the page
// has the window's focus (its focused element keeps its own state throughout).
bool PageFocused(const AccessibleTree& tree) { return HasFocus(tree, "document web"); }

// From the page F6 goes to the copy bar's Cancel and F6 again back to the
// page (Shift+F6 the other way round); Tab in the bar stays there; Escape in
// the bar gives the page its focus back and leaves the copies running; Space
// on Cancel stops them.
TEST_F(AccessibleDropTest, F6ReachesTheCopyBarsCancelAndGivesThePageItsFocusBack) {
  std::string whyNot;
  AccessibleTree tree = DropHeldHalfway(whyNot);
  if (!stalled_) GTEST_SKIP() << whyNot;
  ASSERT_TRUE(HeldHalfway(tree)) << tree.Text();
  const auto window = X().FindWindow(Session::LauncherTitle());
  ASSERT_TRUE(window.has_value());
  X().Activate(*window);
  ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == window; }, kPageTimeout));

  // An element of the page in the focus (the first the Tab key reaches): the
  // one the page has again whenever it gets the focus back.
  UserInput().Key("Tab");
  tree = TreeWhere(PageFocused);
  ASSERT_TRUE(PageFocused(tree)) << tree.Text();

  const struct {
    const char* key;
    unsigned modifiers;
    bool toCancel;
  } steps[] = {
      {"F6", kNoModifier, true},  {"F6", kNoModifier, false},     {"F6", kShift, true},
      {"Tab", kNoModifier, true}, {"Escape", kNoModifier, false}, {"F6", kNoModifier, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.modifiers == kShift ? "Shift+" : "") + step.key);
    UserInput().Key(step.key, step.modifiers);
    tree = TreeWhere([&](const AccessibleTree& read) {
      return CancelFocused(read) == step.toCancel && PageFocused(read) == !step.toCancel;
    });
    EXPECT_EQ(CancelFocused(tree), step.toCancel) << tree.Text();
    EXPECT_EQ(PageFocused(tree), !step.toCancel) << tree.Text();
    // Escape in the bar is no Cancel.
    EXPECT_TRUE(HeldHalfway(tree)) << tree.Text();
  }

  UserInput().Key("space");
  // The bar says so while the held read lets go, and its report after.
  const auto stopping = [](const AccessibleTree& read) {
    const AccessibleObject* progress = read.Find("progress bar", "Copy progress");
    return progress != nullptr &&
           (progress->description == "Stopping…" ||
            progress->description.find("copying was stopped") != std::string::npos);
  };
  tree = TreeWhere(stopping);
  EXPECT_TRUE(stopping(tree)) << tree.Text();
}

}  // namespace
}  // namespace ostrel::e2e
