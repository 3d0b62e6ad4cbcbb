/*
 * Checks zoom levels in percent: the steps between them, reading one from text, and keeping one in
 * a file named zoom. Save writes to zoom.new, which then takes the old file's place, and Load
 * falls back to 100 when there is no usable level. Several store tests put a folder, a link or a
 * FIFO at one of these two names to see that nothing hangs and that what was kept stays.
 */
#include "browser/webkitgtk/Zoom.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace browser::webkitgtk {
namespace {

namespace fs = std::filesystem;

TEST(ZoomTest, StepsGoThroughTheBrowsersLevelsAndStopAtTheLimits) {
  // The bound of 20 entries ends the loop even if a step stops short of the maximum, so that shows
  // as a failed comparison and not as an endless loop.
  std::vector<int> up{30};
  while (up.back() != kZoomMaxPercent && up.size() < 20) up.push_back(ZoomInPercent(up.back()));
  EXPECT_EQ(up, (std::vector<int>{30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300}));
  EXPECT_EQ(ZoomInPercent(300), 300);
  EXPECT_EQ(ZoomOutPercent(30), 30);
  EXPECT_EQ(ZoomOutPercent(100), 90);
  // A level between steps (a hand-edited file) goes to the next step each way.
  EXPECT_EQ(ZoomInPercent(105), 110);
  EXPECT_EQ(ZoomOutPercent(105), 100);
  // From outside the range a step lands on the nearer limit.
  EXPECT_EQ(ZoomInPercent(5), 30);
  EXPECT_EQ(ZoomOutPercent(999), 300);
}

// Whole numbers out of range are clamped, 1000 to 300 and 10 to 30, but zero, a sign or a fraction
// gives no value. White space may follow the number but not precede it. A number too large for an
// int also gives no value rather than the upper limit.
TEST(ZoomTest, TheFilesTextIsAWholePercentClampedOrNothing) {
  const struct {
    const char* text;
    std::optional<int> percent;
  } cases[] = {
      {"110\n", 110}, {"67", 67},      {"125 \r\n", 125}, {"1000", 300},       {"10", 30},
      {"", {}},       {"\n", {}},      {"abc", {}},       {"-50", {}},         {"0", {}},
      {"1.5", {}},    {"110 120", {}}, {" 110", {}},      {"99999999999", {}}, {"110x", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseZoomPercent(c.text), c.percent) << '"' << c.text << '"';
}

class ZoomStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("ostrel-zoom-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(ZoomStoreTest, ALevelKeptIsTheLevelLoadedAndReplacesTheOldOne) {
  const ZoomStore store(folder_.string());
  EXPECT_EQ(store.Load(), 100) << "nothing kept yet";
  ASSERT_TRUE(store.Save(125));
  ASSERT_TRUE(store.Save(150));
  // A second store on the same folder shows that the level comes from the file and not from the
  // first object.
  EXPECT_EQ(ZoomStore(folder_.string()).Load(), 150);
  std::ifstream in(folder_ / "zoom");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "150\n");
  EXPECT_FALSE(fs::exists(folder_ / "zoom.new"));
}

TEST_F(ZoomStoreTest, AnUnreadableFileOrNoFolderMeansOneHundredPercentAndNoCrash) {
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // Load runs.
  std::ofstream(folder_ / "zoom") << "big please";
  EXPECT_EQ(ZoomStore(folder_.string()).Load(), 100);
  EXPECT_EQ(ZoomStore("").Load(), 100);
  EXPECT_FALSE(ZoomStore("").Save(110));

  fs::remove(folder_ / "zoom");
  fs::create_directory(folder_ / "zoom");  // a folder where the file belongs
  EXPECT_EQ(ZoomStore(folder_.string()).Load(), 100);
  EXPECT_FALSE(ZoomStore(folder_.string()).Save(110));
  EXPECT_TRUE(fs::is_directory(folder_ / "zoom")) << "what was there stays";
}

TEST_F(ZoomStoreTest, AFailedSaveLeavesTheKeptLevel) {
  const ZoomStore store(folder_.string());
  ASSERT_TRUE(store.Save(80));
  // The save fails at the temporary file, before the kept one is touched, so 80 remains.
  fs::create_directory(folder_ / "zoom.new");  // the new file cannot be written
  EXPECT_FALSE(store.Save(200));
  EXPECT_EQ(store.Load(), 80);
}

// What may stand where the zoom file belongs. Each row's Load must come back at
// once with the default; a FIFO is opened for writing after the bound so that an
// open that waits for a writer ends and the test fails instead of hanging.
TEST_F(ZoomStoreTest, OnlyASmallRegularFileIsReadAndNothingHoldsTheStartUp) {
  // The target holds a valid level, so getting 100 through a link to it shows that the link was
  // refused.
  std::ofstream(folder_ / "elsewhere") << "200\n";
  ::mkfifo((folder_ / "pipe").c_str(), 0600);
  struct Row {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  // The long file would be a valid 150 by its text alone, as trailing white space is allowed; its
  // size is what rules it out.
  const std::vector<Row> rows = {
      {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }},
      {"a link to a FIFO", [&](const fs::path& p) { fs::create_symlink(folder_ / "pipe", p); }},
      {"a link to a level",
       [&](const fs::path& p) { fs::create_symlink(folder_ / "elsewhere", p); }},
      {"a long file",
       [](const fs::path& p) { std::ofstream(p) << "150" << std::string(100000, ' '); }},
  };
  for (const Row& row : rows) {
    const fs::path zoom = folder_ / "zoom";
    // Removing a link leaves its target, so pipe and elsewhere remain for the later rows.
    fs::remove(zoom);
    row.make(zoom);
    // Load runs on a thread of its own so that the test can stop waiting for it after two seconds.
    auto load = std::async(std::launch::async, [&] { return ZoomStore(folder_.string()).Load(); });
    const bool quick = load.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    if (!quick) {
      // On Linux, opening a FIFO for both reading and writing does not wait, and it supplies the
      // writer that a blocked Load needs. Without it load.get() below would never return. The
      // second open covers the row where the FIFO stands at zoom itself.
      const int writer = ::open((folder_ / "pipe").c_str(), O_RDWR | O_NONBLOCK);
      const int direct = ::open(zoom.c_str(), O_RDWR | O_NONBLOCK);
      ::close(writer);
      ::close(direct);
    }
    EXPECT_TRUE(quick) << row.what << " held the start up";
    EXPECT_EQ(load.get(), 100) << row.what;
  }
}

TEST_F(ZoomStoreTest, SavingNeverWritesThroughALinkInTheTemporarysPlace) {
  std::ofstream(folder_ / "victim") << "precious\n";
  // A save that simply opened zoom.new for writing would follow this link and overwrite victim.
  fs::create_symlink(folder_ / "victim", folder_ / "zoom.new");
  const ZoomStore store(folder_.string());
  ASSERT_TRUE(store.Save(175));
  EXPECT_EQ(store.Load(), 175);
  EXPECT_FALSE(fs::is_symlink(folder_ / "zoom"));
  std::ifstream in(folder_ / "victim");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "precious\n");
}

}  // namespace
}  // namespace browser::webkitgtk
