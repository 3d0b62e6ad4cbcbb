#include "browser/webkitgtk/DownloadStaging.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace browser::webkitgtk {
namespace {

namespace fs = std::filesystem;

class DownloadStagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "staging-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "downloads");
    fs::create_directories(root_ / "outside");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the download folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "downloads"))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Writes `text` as the engine would, through the staging's path.
  static void EngineWrites(const DownloadStaging& staging, const std::string& text) {
    Write(staging.EnginePath() + ".wkdownload", text);
    fs::rename(staging.EnginePath() + ".wkdownload", staging.EnginePath());
  }

  fs::path root_;
};

// Whatever is at the chosen name (a file, a link to a file outside, a dangling
// link, nothing) keeps its bytes while the download runs and is replaced by the
// complete file itself; a link's target is never written.
TEST_F(DownloadStagingTest, TheCompleteFileReplacesTheChosenNameItselfInOneRename) {
  enum class There { kNothing, kFile, kLink, kDanglingLink };
  for (const There there : {There::kNothing, There::kFile, There::kLink, There::kDanglingLink}) {
    SCOPED_TRACE(static_cast<int>(there));
    const fs::path chosen = root_ / "downloads" / "target.txt";
    const fs::path victim = root_ / "outside" / "victim.txt";
    fs::remove(chosen);
    fs::remove(victim);
    Write(victim, "victim's own bytes");
    if (there == There::kFile) Write(chosen, "the old file");
    if (there == There::kLink) fs::create_symlink(victim, chosen);
    if (there == There::kDanglingLink) fs::create_symlink(root_ / "outside" / "absent", chosen);

    std::string error;
    auto staging = DownloadStaging::Prepare(chosen.string(), &error);
    ASSERT_TRUE(staging) << error;
    EngineWrites(*staging, "the new bytes");
    if (there == There::kFile) {
      EXPECT_EQ(Read(chosen), "the old file");
    }
    ASSERT_TRUE(staging->Commit(&error)) << error;

    EXPECT_FALSE(fs::is_symlink(chosen));
    EXPECT_EQ(Read(chosen), "the new bytes");
    EXPECT_EQ(Read(victim), "victim's own bytes");
    EXPECT_FALSE(fs::exists(root_ / "outside" / "absent"));
    EXPECT_EQ(Names(), std::vector<std::string>{"target.txt"});
  }
}

// A download that is stopped or breaks off (partial bytes, the engine's
// temporary, its placeholder) leaves the folder as it was; one that wrote
// nothing complete is no success.
TEST_F(DownloadStagingTest, AnUnfinishedDownloadLeavesTheFolderAsItWas) {
  const fs::path chosen = root_ / "downloads" / "report.pdf";
  Write(chosen, "the old file");
  std::string error;
  {
    auto staging = DownloadStaging::Prepare(chosen.string(), &error);
    ASSERT_TRUE(staging) << error;
    Write(staging->EnginePath(), "");
    Write(staging->EnginePath() + ".wkdownload", "partial");
    staging->Discard();
  }
  {
    auto staging = DownloadStaging::Prepare(chosen.string(), &error);
    ASSERT_TRUE(staging) << error;
    Write(staging->EnginePath() + ".wkdownload", "partial");
  }  // dropped unfinished
  {
    auto staging = DownloadStaging::Prepare(chosen.string(), &error);
    ASSERT_TRUE(staging) << error;
    EXPECT_FALSE(staging->Commit(&error));
  }
  EXPECT_EQ(Read(chosen), "the old file");
  EXPECT_EQ(Names(), std::vector<std::string>{"report.pdf"});
}

TEST_F(DownloadStagingTest, AFolderOrAMissingFolderIsRefusedWithAReason) {
  fs::create_directories(root_ / "downloads" / "a folder");
  for (const fs::path& chosen :
       {root_ / "downloads" / "a folder", root_ / "absent" / "x.txt", fs::path("relative.txt")}) {
    std::string error;
    EXPECT_FALSE(DownloadStaging::Prepare(chosen.string(), &error)) << chosen;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"a folder"});
}

}  // namespace
}  // namespace browser::webkitgtk
