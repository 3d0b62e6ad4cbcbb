// Drops onto real files: the handler with the real copy, for one very large
// drop and for one that holds every kind of item a copy can trip over. Whatever
// the drop holds, each good file lands once with all of its bytes, nothing in
// the folder is replaced, nothing half-written is left, the drop is released
// once and the import page opens.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "CoreFixture.h"
#include "OstrelConstants.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ostrel::test_support::ReadFile;
using ostrel::test_support::WriteFile;

const std::u16string kImportAddress(ostrel::kImportAddress.begin(), ostrel::kImportAddress.end());

std::string RandomBytes(std::size_t size, std::mt19937& engine) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string data(size, '\0');
  std::generate(data.begin(), data.end(), [&] { return static_cast<char>(byte(engine)); });
  return data;
}

// Name and bytes of every entry of a folder; anything but a regular file shows
// up with a marker, so that it cannot pass for a copy.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    contents[name] =
        entry.is_regular_file() && !entry.is_symlink() ? ReadFile(entry.path()) : "<not a file>";
  }
  return contents;
}

class DropStressTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dropFolder_ = fs::path(std::string(ostrel::kDropFolder));
    // The folder may be a real one on a developer's machine: leave it alone
    // when it holds anything.
    std::error_code error;
    if (fs::exists(dropFolder_)) {
      if (!fs::is_empty(dropFolder_, error)) {
        GTEST_SKIP() << "the drop folder " << dropFolder_ << " is not empty";
      }
    } else {
      createdFrom_ = dropFolder_;
      while (!fs::exists(createdFrom_.parent_path())) createdFrom_ = createdFrom_.parent_path();
      fs::create_directories(dropFolder_);
    }
    cleanUp_ = true;

    sourceFolder_.emplace("ostrel-drop", ::testing::TempDir());
    sources_ = sourceFolder_->Path();
    CreateMainWindow();
    navigationsBefore_ = Browser().navigations.size();
  }

  void TearDown() override {
    std::error_code ignored;
    sourceFolder_.reset();
    if (cleanUp_) {
      for (const auto& entry : fs::directory_iterator(dropFolder_, ignored)) {
        fs::remove_all(entry.path(), ignored);
      }
      if (!createdFrom_.empty()) {
        fs::remove_all(createdFrom_, ignored);
      } else {
        fs::create_directories(dropFolder_, ignored);  // a test may have taken it away
      }
    }
    CoreTest::TearDown();
  }

  // Hands the drop over as the drop layer does, and fails instead of hanging
  // when a copy blocks (as reading a FIFO without a writer would).
  void DropAndWait(const std::vector<std::string>& items, const fs::path& fifo = {}) {
    const HDROP drop = os::fake::MakeDrop(items);
    ASSERT_EQ(os::PostMessageA(Form1->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0),
              TRUE);
    // The loop's side, drop and completion alike, on one thread.
    auto delivered = std::async(std::launch::async, [] {
      const int count = vcl::fake::DeliverPosted();
      os::fake::FinishCopies();
      return count;
    });
    if (delivered.wait_for(120s) == std::future_status::timeout) {
      ADD_FAILURE() << "the drop did not return";
      if (!fifo.empty()) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
      }
    }
    EXPECT_EQ(delivered.get(), 1);
  }

  void ExpectReleasedOnceAndImportPageOpened() {
    EXPECT_EQ(os::fake::State().dropsFinished, 1);
    EXPECT_EQ(os::fake::OpenDrops(), 0);
    const auto& all = Browser().navigations;
    const std::vector<std::u16string> since(
        all.begin() + static_cast<std::ptrdiff_t>(navigationsBefore_), all.end());
    EXPECT_EQ(since, std::vector<std::u16string>{kImportAddress});
    EXPECT_TRUE(ErrorBoxes().empty());
  }

  fs::path dropFolder_;
  bool cleanUp_ = false;  // the folder was missing or empty: whatever is in it is ours
  fs::path createdFrom_;  // the topmost folder this test created, if any
  std::optional<ostrel::test_support::TempFolder> sourceFolder_;
  fs::path sources_;
  std::size_t navigationsBefore_ = 0;
};

TEST_F(DropStressTest, TenThousandSmallFilesEachLandOnceWithAllTheirBytes) {
  constexpr int kFiles = 10000;
  std::mt19937 engine(20240601);
  std::uniform_int_distribution<std::size_t> size(0, 600);
  std::map<std::string, std::string> expected;
  std::vector<std::string> items;
  items.reserve(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "file-" + std::to_string(i) + ".dat";
    const std::string data = RandomBytes(size(engine), engine);
    WriteFile(sources_ / name, data);
    expected[name] = data;
    items.push_back((sources_ / name).string());
  }

  const auto started = std::chrono::steady_clock::now();
  DropAndWait(items);
  const auto took = std::chrono::steady_clock::now() - started;
  std::cout << "[ figures  ] " << kFiles << " files copied in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";

  const auto landed = Contents(dropFolder_);
  EXPECT_EQ(landed.size(), expected.size());
  EXPECT_TRUE(landed == expected) << "names or bytes differ";
  ExpectReleasedOnceAndImportPageOpened();
}

// Makes a file whose path is longer than PATH_MAX, through folders opened one
// by one (no call takes the whole path); returns the path.
std::string MakeFileBeyondPathMax(const fs::path& root, const std::string& data) {
  const std::string level(200, 'd');
  std::string path = root.string();
  int folder = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(folder, 0);
  while (path.size() <= PATH_MAX) {
    EXPECT_EQ(::mkdirat(folder, level.c_str(), 0700), 0) << std::strerror(errno);
    const int next = ::openat(folder, level.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    folder = next;
    EXPECT_GE(folder, 0);
    path += "/" + level;
  }
  const int file = ::openat(folder, "deep.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  EXPECT_GE(file, 0);
  EXPECT_EQ(::write(file, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  ::close(file);
  ::close(folder);
  return path + "/deep.txt";
}

TEST_F(DropStressTest, EveryBadItemIsPassedOverAndTheGoodOnesLandWhole) {
  std::mt19937 engine(7);
  std::map<std::string, std::string> expected;  // what the folder must hold afterwards
  std::vector<std::string> items;
  const auto good = [&](const std::string& name, const std::string& data) {
    WriteFile(sources_ / name, data);
    items.push_back((sources_ / name).string());
    expected[name] = data;
  };

  good("small.txt", "a small file\n");
  good("empty", "");
  // Larger than the copy's buffer, so that it takes more than one round.
  good("large.bin", RandomBytes(std::size_t{300} * 1024 + 17, engine));
  // Characters a shell or a careless quoting would trip over; the last two
  // bytes are no UTF-8.
  good("-\"quoted\" 'name'\nsecond line \xff\xfe.txt", "odd name\n");

  // A name already in the folder keeps its bytes.
  WriteFile(dropFolder_ / "existing.txt", "already here");
  WriteFile(sources_ / "existing.txt", "dropped later");
  items.push_back((sources_ / "existing.txt").string());
  expected["existing.txt"] = "already here";

  // The same name twice: the first one dropped wins.
  fs::create_directories(sources_ / "one");
  fs::create_directories(sources_ / "two");
  WriteFile(sources_ / "one" / "twice.txt", "first of two");
  WriteFile(sources_ / "two" / "twice.txt", "second of two");
  items.push_back((sources_ / "one" / "twice.txt").string());
  items.push_back((sources_ / "two" / "twice.txt").string());
  expected["twice.txt"] = "first of two";

  // A symbolic link is copied as the file it points to, under its own name.
  WriteFile(sources_ / "link-target", "behind the link");
  fs::create_symlink(sources_ / "link-target", sources_ / "link");
  items.push_back((sources_ / "link").string());
  expected["link"] = "behind the link";

  // Items that name no readable regular file.
  fs::create_directories(sources_ / "folder" / "inner");
  WriteFile(sources_ / "folder" / "inner" / "file", "inside a folder");
  fs::create_symlink(sources_ / "nowhere", sources_ / "dangling");
  fs::create_symlink(sources_ / "folder", sources_ / "folder-link");
  const fs::path fifo = sources_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string deep = MakeFileBeyondPathMax(sources_, "too deep to open by its path");
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  items.insert(items.end(), {(sources_ / "missing.txt").string(), (sources_ / "folder").string(),
                             (sources_ / "folder").string() + "/", (sources_ / "dangling").string(),
                             (sources_ / "folder-link").string(), fifo.string(), deep, ""});
  // Good ones after the bad ones still land.
  good("after the bad ones.txt", "still copied\n");

  DropAndWait(items, fifo);

  EXPECT_EQ(Contents(dropFolder_), expected);
  ExpectReleasedOnceAndImportPageOpened();
}

TEST_F(DropStressTest, AMissingDropFolderIsNotCreated) {
  fs::remove(dropFolder_);
  WriteFile(sources_ / "file.txt", "nowhere to go");

  DropAndWait({(sources_ / "file.txt").string()});

  EXPECT_FALSE(fs::exists(dropFolder_));
  ExpectReleasedOnceAndImportPageOpened();
}

}  // namespace
