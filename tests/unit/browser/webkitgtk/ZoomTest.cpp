#include "browser/webkitgtk/Zoom.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace browser::webkitgtk {
namespace {

namespace fs = std::filesystem;

TEST(ZoomTest, StepsGoThroughTheBrowsersLevelsAndStopAtTheLimits) {
  std::vector<int> up{30};
  while (up.back() != kZoomMaxPercent && up.size() < 20) up.push_back(ZoomInPercent(up.back()));
  EXPECT_EQ(up, (std::vector<int>{30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300}));
  EXPECT_EQ(ZoomInPercent(300), 300);
  EXPECT_EQ(ZoomOutPercent(30), 30);
  EXPECT_EQ(ZoomOutPercent(100), 90);
  // A level between steps (a hand-edited file) goes to the next step each way.
  EXPECT_EQ(ZoomInPercent(105), 110);
  EXPECT_EQ(ZoomOutPercent(105), 100);
  EXPECT_EQ(ZoomInPercent(5), 30);
  EXPECT_EQ(ZoomOutPercent(999), 300);
}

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
  EXPECT_EQ(ZoomStore(folder_.string()).Load(), 150);
  std::ifstream in(folder_ / "zoom");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "150\n");
  EXPECT_FALSE(fs::exists(folder_ / "zoom.new"));
}

TEST_F(ZoomStoreTest, AnUnreadableFileOrNoFolderMeansOneHundredPercentAndNoCrash) {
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
  fs::create_directory(folder_ / "zoom.new");  // the new file cannot be written
  EXPECT_FALSE(store.Save(200));
  EXPECT_EQ(store.Load(), 80);
}

}  // namespace
}  // namespace browser::webkitgtk
