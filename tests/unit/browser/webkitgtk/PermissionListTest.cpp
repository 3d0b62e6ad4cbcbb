/*
 * Exercises the answers to permission requests at three levels: their text form, the list in
 * memory and the file they are kept in. Text goes through ParsePermissions into a PermissionList
 * and back out through FormatPermissions, so one table covers both directions. The store tests
 * save a list, load it again and then put other things in the file's place. Each store test works
 * in a temporary folder of its own, made before it and removed after it.
 */
#include "browser/webkitgtk/PermissionList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace browser::webkitgtk {
namespace {

namespace fs = std::filesystem;

// Each row is parsed and written back, so the expected text shows both what was accepted and its
// normal form: single spaces between the parts and a newline at the end, even where the input had
// none. A line that is no answer is dropped silently and leaves its neighbours alone; a row with
// nothing else gives an empty text.
TEST(PermissionListTest, LinesThatAreNoAnswerArePassedOver) {
  const struct {
    const char* text;
    const char* kept;  // the list written back
  } cases[] = {
      {"http://127.0.0.1:1200 notifications allow\n",
       "http://127.0.0.1:1200 notifications allow\n"},
      {"http://a geolocation block", "http://a geolocation block\n"},
      {"  http://a\tcamera   allow \r\n", "http://a camera allow\n"},
      {"http://a clipboard-read allow\nhttp://a camera+microphone block\n",
       "http://a clipboard-read allow\nhttp://a camera+microphone block\n"},
      // The later of two answers for one origin and kind holds.
      {"http://a microphone allow\nhttp://a microphone block\n", "http://a microphone block\n"},
      {"http://a notifications maybe\n", ""},
      {"http://a speakers allow\n", ""},
      {"http://a notifications allow extra\n", ""},
      {"http://a notifications\n", ""},
      {"# http://a notifications allow\n", ""},
      {"127.0.0.1 notifications allow\n", ""},
      {"http://a/page notifications allow\n", ""},
      {"://a notifications allow\n", ""},
      {"http:// notifications allow\n", ""},
      {"http://a\x01 notifications allow\n", ""},
      {"\n\n garbage\n", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatPermissions(ParsePermissions(c.text)), c.kept) << c.text;
}

TEST(PermissionListTest, AnswersAreFoundPerOriginAndKindAndBounded) {
  PermissionList list;
  EXPECT_TRUE(list.Set("http://127.0.0.1:1200", PermissionKind::kNotifications, true));
  EXPECT_TRUE(list.Set("http://127.0.0.1:1200", PermissionKind::kGeolocation, false));
  // Find gives an optional, which keeps a stored refusal (false) apart from having no answer at
  // all (nullopt).
  EXPECT_EQ(list.Find("http://127.0.0.1:1200", PermissionKind::kNotifications), true);
  EXPECT_EQ(list.Find("http://127.0.0.1:1200", PermissionKind::kGeolocation), false);
  // Another port is another origin, so the answers for 1200 say nothing about 1201.
  EXPECT_EQ(list.Find("http://127.0.0.1:1201", PermissionKind::kNotifications), std::nullopt);
  EXPECT_EQ(list.Find("http://127.0.0.1:1200", PermissionKind::kCamera), std::nullopt);
  // An origin the file could not hold back is not kept.
  EXPECT_FALSE(list.Set("http://a b", PermissionKind::kCamera, true));
  EXPECT_FALSE(list.Set(std::string(kMaxPermissionOriginSize, 'h'), PermissionKind::kCamera, true));

  PermissionList full;
  // Fills the list to its exact limit with distinct origins. ASSERT stops at the first refusal,
  // because the checks below mean nothing for a list that is not full.
  for (std::size_t i = 0; i < kMaxPermissionAnswers; ++i)
    ASSERT_TRUE(full.Set("http://h" + std::to_string(i), PermissionKind::kCamera, true));
  EXPECT_FALSE(full.Set("http://one-more", PermissionKind::kCamera, true));
  // Changing a kept answer still works when full.
  EXPECT_TRUE(full.Set("http://h0", PermissionKind::kCamera, false));
  EXPECT_EQ(full.Find("http://h0", PermissionKind::kCamera), false);
}

TEST(PermissionListTest, AFileBeyondTheBoundIsReadOnlyToItsLastWholeLine) {
  std::string text;
  // The repeated lines all name one origin and kind and so make up a single answer. The limit on
  // the number of answers therefore plays no part here, only the size of the text.
  const std::string line = "http://127.0.0.1:1200 notifications allow\n";
  while (text.size() + line.size() <= kMaxPermissionsFileSize) text += line;
  text += "http://late geolocation allow\n";
  const PermissionList list = ParsePermissions(text);
  EXPECT_EQ(list.Find("http://127.0.0.1:1200", PermissionKind::kNotifications), true);
  EXPECT_EQ(list.Find("http://late", PermissionKind::kGeolocation), std::nullopt);
}

class PermissionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep apart tests that run at the same time.
    folder_ = fs::temp_directory_path() /
              ("ostrel-permissions-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(PermissionStoreTest, AnswersSurviveARestartAndNothingElseTakesTheirPlace) {
  const PermissionStore store(folder_.string());
  EXPECT_TRUE(store.Load().Answers().empty());
  PermissionList list;
  list.Set("http://127.0.0.1:1200", PermissionKind::kNotifications, true);
  ASSERT_TRUE(store.Save(list));
  EXPECT_EQ(store.Load().Answers(), list.Answers());
  struct stat info {};
  ASSERT_EQ(::stat((folder_ / "permissions").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A link or a FIFO in the file's place is not read.
  fs::remove(folder_ / "permissions");
  { std::ofstream(folder_ / "elsewhere") << "http://x camera allow\n"; }
  // The target holds a valid answer, so an empty list shows that the link was not followed, not
  // that the text was unusable.
  fs::create_symlink(folder_ / "elsewhere", folder_ / "permissions");
  EXPECT_TRUE(store.Load().Answers().empty());
  // Saving replaces the link itself, never the file it points to.
  ASSERT_TRUE(store.Save(list));
  EXPECT_FALSE(fs::is_symlink(folder_ / "permissions"));
  std::ifstream elsewhere(folder_ / "elsewhere");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(elsewhere), {}), "http://x camera allow\n");
  fs::remove(folder_ / "permissions");
  // A plain open of a FIFO for reading waits for a writer. There is none here, so a Load that did
  // that would hang.
  ASSERT_EQ(::mkfifo((folder_ / "permissions").c_str(), 0600), 0);
  EXPECT_TRUE(store.Load().Answers().empty());

  // Without a folder there is nowhere to keep answers: Save reports failure and Load gives an
  // empty list.
  EXPECT_FALSE(PermissionStore("").Save(list));
  EXPECT_TRUE(PermissionStore("").Load().Answers().empty());
}

}  // namespace
}  // namespace browser::webkitgtk
