/*
 * Runs the file copy functions against real files in a temporary folder and checks bytes, times,
 * modes and the reported errno values. Many tests take a listing of the destination folder and
 * compare it after the copy, so a forgotten temporary shows up as an extra name. Special
 * conditions are made for real where possible: two threads race for one name, a tiny tmpfs runs
 * full, and a seccomp filter makes system calls fail. That filter cannot be removed once
 * installed, so its test body runs in a death test's child, where failures are reported by message
 * and exit code instead of by gtest assertions.
 */
#include "os/FileCopy.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <latch>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/Files.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ostrel::test_support::RandomBytes;
using ostrel::test_support::ReadFile;
using ostrel::test_support::WriteFile;

// Returns a set, so the order in which the directory is read does not matter. Names that begin
// with a dot are included, so a hidden temporary is seen as well; subfolders are listed but not
// entered.
std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// The values are passed as failIfExists: TRUE must refuse an existing name, FALSE may replace it.
constexpr std::array<BOOL, 2> kBothModes{TRUE, FALSE};
constexpr std::size_t kKiB = 1024;

// Result and error are taken together on the thread that made the copy, so another thread can
// evaluate them later.
struct Outcome {
  BOOL ok;
  int error;
};

// A copy that blocks (as opening a FIFO for reading would) must fail the test,
// not hang it.
Outcome CopyWithTimeout(const std::string& from, const std::string& to, BOOL failIfExists) {
  // Captures by value, so the task has its own strings and does not depend on the caller's.
  auto copy = std::async(std::launch::async, [=] {
    const BOOL ok = os::CopyFileA(from.c_str(), to.c_str(), failIfExists);
    return Outcome{ok, os::GetLastCopyError()};
  });
  // Returning early would not help against a hang: the future of std::async waits for its task in
  // its destructor. The blocked copy has to be released first.
  if (copy.wait_for(10s) == std::future_status::timeout) {
    ADD_FAILURE() << "copying " << from << " did not return";
    // Opening the write end wakes a reader that is blocked in open. With O_NONBLOCK this open
    // fails at once if no reader is there, instead of blocking in turn. Closing it again gives the
    // reader end of file.
    const int writer = ::open(from.c_str(), O_WRONLY | O_NONBLOCK);  // releases a FIFO reader
    if (writer >= 0) ::close(writer);
  }
  // Waits without a limit, so a copy stuck on something other than a FIFO would still hang here
  // after the failure was recorded.
  return copy.get();
}

class FileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    src_ = root_ / "src";
    dst_ = root_ / "dst";
    fs::create_directory(src_);
    fs::create_directory(dst_);
  }

  ostrel::test_support::TempFolder folder_{"ostrel-copy", ::testing::TempDir()};
  // Initialised from folder_, so it must stay declared after it: members are initialised in the
  // order of their declaration.
  fs::path root_ = folder_.Path();
  fs::path src_;
  fs::path dst_;
};

TEST_F(FileCopyTest, CopiesBytesAndTimesExactly) {
  // Times with nanoseconds, well in the past, and differing from each other.
  const std::array<timespec, 2> times{timespec{1234567890, 111111111},
                                      timespec{1500000000, 123456789}};
  // The sizes are an empty file, a single byte, one byte less than 4096, 131073 bytes (one more
  // than 128 KiB) and 3145733 bytes (3 MiB and 5), so the odd lengths would show a copy that
  // rounds to whole blocks.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{4095}, kKiB * 128 + 1, kKiB * kKiB * 3 + 5}) {
    SCOPED_TRACE(size);
    const std::string data = RandomBytes(size, static_cast<std::uint32_t>(size));
    const fs::path from = src_ / ("in" + std::to_string(size));
    const fs::path to = dst_ / ("out" + std::to_string(size));
    WriteFile(from, data);
    // Set after the contents are written, because writing would move the modification time to now.
    ASSERT_EQ(::utimensat(AT_FDCWD, from.c_str(), times.data(), 0), 0);

    ASSERT_TRUE(os::CopyFileA(from.c_str(), to.c_str(), TRUE));
    EXPECT_EQ(os::GetLastCopyError(), 0);

    struct stat copied {};
    // The times are read before ReadFile below opens the copy, since reading a file can update its
    // access time. lstat does not follow links, so a symbolic link in place of the copy would fail
    // the S_ISREG check.
    ASSERT_EQ(::lstat(to.c_str(), &copied), 0);
    EXPECT_TRUE(S_ISREG(copied.st_mode));
    EXPECT_EQ(copied.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(copied.st_atim.tv_nsec, times[0].tv_nsec);
    EXPECT_EQ(copied.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(copied.st_mtim.tv_nsec, times[1].tv_nsec);
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of random bytes.
    EXPECT_TRUE(ReadFile(to) == data) << "bytes differ";
  }
  // One output for each of the five sizes; a sixth name would be a leftover.
  EXPECT_EQ(Listing(dst_).size(), 5U) << "a temporary was left behind";
}

TEST_F(FileCopyTest, ReportsProgressAndAStoppedCopyLeavesNothing) {
  const std::string data = RandomBytes(kKiB * kKiB * 3 + 5, 21);
  WriteFile(src_ / "big", data);
  const fs::path to = dst_ / "copy";
  // Copied in the kernel, and (no size known in advance) by read and write.
  for (const fs::path& from : {src_ / "big", fs::path("/proc/self/maps")}) {
    for (const BOOL failIfExists : kBothModes) {
      SCOPED_TRACE(from.string() + (failIfExists ? " failIfExists" : " replace"));
      std::vector<std::uint64_t> reports;
      ASSERT_TRUE(os::CopyFileWithProgressA(from.c_str(), to.c_str(), failIfExists,
                                            [&](std::uint64_t copied) {
                                              reports.push_back(copied);
                                              return true;
                                            }));
      // The reports are running totals, so they may repeat but must not fall.
      EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
      // The contents of /proc/self/maps can change from one read to the next, so bytes and final
      // total are compared for the regular file alone.
      if (from == src_ / "big") {
        EXPECT_TRUE(ReadFile(to) == data) << "bytes differ";
        // The last report must be the full 3145733 bytes. No report at all is accepted, as a clone
        // may finish without asking.
        if (!reports.empty()) EXPECT_EQ(reports.back(), data.size());
      }
      // The name must be free again, or the next copy with failIfExists would fail with EEXIST
      // instead of being stopped by the callback.
      fs::remove(to);

      int asked = 0;
      const BOOL ok =
          os::CopyFileWithProgressA(from.c_str(), to.c_str(), failIfExists, [&](std::uint64_t) {
            ++asked;
            return false;
          });
      if (asked == 0) {  // a clone shares the blocks at once: nothing to stop
        EXPECT_TRUE(ok);
        fs::remove(to);
        continue;
      }
      EXPECT_FALSE(ok);
      EXPECT_EQ(os::GetLastCopyError(), ECANCELED);
      // The first false must end the copy; a second question would mean that it went on after the
      // refusal.
      EXPECT_EQ(asked, 1);
      EXPECT_TRUE(Listing(dst_).empty()) << "a stopped copy left something";
    }
  }
}

TEST_F(FileCopyTest, CopiesAFileThatReportsNoSize) {
  // Files under /proc claim a size of 0 and still have contents.
  const std::string expected = ReadFile("/proc/version");
  if (expected.empty()) GTEST_SKIP() << "no /proc/version to read";
  // A copy that trusted the size from stat would create an empty file here and still report
  // success.
  ASSERT_TRUE(os::CopyFileA("/proc/version", (dst_ / "version").c_str(), TRUE));
  EXPECT_EQ(ReadFile(dst_ / "version"), expected);
}

TEST_F(FileCopyTest, KeepsPermissionBitsUnderTheUmask) {
  // The umask belongs to the whole process. It is fixed here so that the expected modes do not
  // depend on the environment, and put back at the end.
  const mode_t umaskBefore = ::umask(022);
  for (const mode_t mode :
       {mode_t{0644}, mode_t{0755}, mode_t{0444}, mode_t{0600}, mode_t{04755}}) {
    // Printed in decimal, like the file names made from it: mode 0644 appears as 420.
    SCOPED_TRACE(mode);
    const fs::path from = src_ / std::to_string(mode);
    const fs::path to = dst_ / std::to_string(mode);
    WriteFile(from, "x");
    // Set explicitly because the mode a file is created with passes through the umask, and
    // creation would not set the setuid bit of 04755.
    ASSERT_EQ(::chmod(from.c_str(), mode), 0);
    ASSERT_TRUE(os::CopyFileA(from.c_str(), to.c_str(), TRUE));
    struct stat copied {};
    ASSERT_EQ(::stat(to.c_str(), &copied), 0);
    // The mask 0755 removes what umask 022 takes away and the setuid bit too: 04755 must arrive as
    // 0755, while 0444 and 0600 stay as they are.
    EXPECT_EQ(copied.st_mode & 07777, mode & 0755);
  }
  ::umask(umaskBefore);
}

TEST_F(FileCopyTest, FollowsSymbolicLinkSource) {
  const std::string data = RandomBytes(10000, 7);
  WriteFile(src_ / "target", data);
  fs::create_symlink(src_ / "target", src_ / "link");

  ASSERT_TRUE(os::CopyFileA((src_ / "link").c_str(), (dst_ / "copy").c_str(), TRUE));
  // symlink_status looks at the name itself, so a copy that merely recreated the link would fail
  // here even though its bytes read the same.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dst_ / "copy")));
  EXPECT_TRUE(ReadFile(dst_ / "copy") == data);
}

TEST_F(FileCopyTest, NeverReplacesAnExistingName) {
  WriteFile(src_ / "new", "new contents");
  WriteFile(dst_ / "file", "old");
  fs::create_directory(dst_ / "folder");
  // The link's target does not exist, so a check that follows links would take the name for free.
  // The name is in use all the same, and EEXIST is expected.
  fs::create_symlink(dst_ / "nowhere", dst_ / "dangling");
  const auto before = Listing(dst_);

  for (const char* name : {"file", "folder", "dangling"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(os::CopyFileA((src_ / "new").c_str(), (dst_ / name).c_str(), TRUE));
    EXPECT_EQ(os::GetLastCopyError(), EEXIST);
  }
  EXPECT_EQ(ReadFile(dst_ / "file"), "old");
  EXPECT_TRUE(fs::is_empty(dst_ / "folder"));
  EXPECT_TRUE(fs::is_symlink(dst_ / "dangling"));
  EXPECT_FALSE(fs::exists(dst_ / "nowhere")) << "the link was followed";
  // Same names as before, so the three refused copies left no temporary either.
  EXPECT_EQ(Listing(dst_), before);
}

TEST_F(FileCopyTest, ReplacesWhenAllowedWithoutTouchingTheOldFile) {
  WriteFile(src_ / "new", "new");
  WriteFile(dst_ / "file", "old and longer contents");
  // The old file lives on under another name: replacing must swap the name, not
  // rewrite the old file's bytes in place.
  fs::create_hard_link(dst_ / "file", dst_ / "other");

  ASSERT_TRUE(os::CopyFileA((src_ / "new").c_str(), (dst_ / "file").c_str(), FALSE));
  EXPECT_EQ(ReadFile(dst_ / "file"), "new");
  EXPECT_EQ(ReadFile(dst_ / "other"), "old and longer contents");
  // The swap must leave exactly the two names, with no temporary beside them.
  EXPECT_EQ(Listing(dst_), (std::set<std::string>{"file", "other"}));
}

TEST_F(FileCopyTest, RefusesToCopyAFileOntoItself) {
  WriteFile(dst_ / "file", "contents");
  // A second name for the same inode: comparing paths would not notice that source and target are
  // one file.
  fs::create_hard_link(dst_ / "file", dst_ / "twin");
  const auto before = Listing(dst_);
  struct Case {
    const char* target;
    BOOL failIfExists;
    int error;
  };
  // With failIfExists the existing name decides, giving EEXIST. When replacing is allowed, EBUSY
  // reports that both names are the same file, for the same path and for the hard link alike.
  for (const Case& c :
       {Case{"file", TRUE, EEXIST}, Case{"file", FALSE, EBUSY}, Case{"twin", FALSE, EBUSY}}) {
    SCOPED_TRACE(std::string(c.target) + (c.failIfExists ? " failIfExists" : " replace"));
    EXPECT_FALSE(os::CopyFileA((dst_ / "file").c_str(), (dst_ / c.target).c_str(), c.failIfExists));
    EXPECT_EQ(os::GetLastCopyError(), c.error);
    EXPECT_EQ(ReadFile(dst_ / "file"), "contents");
    // Had the copy been made and renamed over one of the names, the count would have dropped to 1
    // although the contents still looked right.
    EXPECT_EQ(fs::hard_link_count(dst_ / "file"), 2U);
    EXPECT_EQ(Listing(dst_), before);
  }
}

TEST_F(FileCopyTest, RejectsWhatIsNotARegularFileWithoutLeavingAnything) {
  // A FIFO must be refused at once rather than waited on; a socket or device is
  // not even opened.
  ASSERT_EQ(::mkfifo((src_ / "fifo").c_str(), 0600), 0);
  {
    // Binding creates the socket's name in the folder, and the name stays after the descriptor is
    // closed. That leaves a socket file to use as a source.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sockPath = (src_ / "sock").string();
    // Strictly smaller, to keep room for the terminating zero. The copy below does not write one;
    // it comes from the value-initialised address.
    ASSERT_LT(sockPath.size(), sizeof address.sun_path);
    sockPath.copy(address.sun_path, sockPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(sock);
  }
  fs::create_directory(src_ / "folder");
  fs::create_symlink(src_ / "folder", src_ / "link-to-folder");
  fs::create_symlink(src_ / "missing", src_ / "dangling");

  struct Case {
    std::string source;
    int error;
  };
  // Links are judged by what they lead to: the dangling one gives ENOENT like a missing file, and
  // the one to a folder gives EISDIR like the folder itself.
  const std::vector<Case> cases{
      {(src_ / "missing").string(), ENOENT},
      {(src_ / "dangling").string(), ENOENT},
      {(src_ / "folder").string(), EISDIR},
      {(src_ / "link-to-folder").string(), EISDIR},
      {(src_ / "fifo").string(), EINVAL},
      {(src_ / "sock").string(), EINVAL},
      {"/dev/null", EINVAL},
      {"", ENOENT},
  };
  WriteFile(dst_ / "existing", "old");
  const auto before = Listing(dst_);
  for (const Case& c : cases) {
    for (const BOOL failIfExists : kBothModes) {
      SCOPED_TRACE(c.source + (failIfExists ? " failIfExists" : " replace"));
      // Without failIfExists, the existing file must survive the failed copy.
      const fs::path target = dst_ / (failIfExists ? "new" : "existing");
      // Called through the timeout helper because opening the FIFO for reading would block as long
      // as nobody writes to it.
      const Outcome outcome = CopyWithTimeout(c.source, target.string(), failIfExists);
      EXPECT_FALSE(outcome.ok);
      EXPECT_EQ(outcome.error, c.error) << std::strerror(outcome.error);
      EXPECT_EQ(Listing(dst_), before);
      EXPECT_EQ(ReadFile(dst_ / "existing"), "old");
    }
  }
}

TEST_F(FileCopyTest, RejectsBadDestinations) {
  WriteFile(src_ / "file", "data");
  WriteFile(dst_ / "plain", "plain");
  fs::create_directory(dst_ / "folder");
  const auto before = Listing(dst_);
  struct Case {
    std::string target;
    BOOL failIfExists;
    int error;
  };
  // The target with a trailing slash gives EISDIR even with failIfExists, whereas an existing
  // folder named without the slash gives EEXIST in that mode, as NeverReplacesAnExistingName
  // checks.
  const std::vector<Case> cases{
      {(dst_ / "missing" / "x").string(), TRUE, ENOENT},
      {(dst_ / "plain" / "x").string(), TRUE, ENOTDIR},
      {dst_.string() + "/", TRUE, EISDIR},
      {(dst_ / "folder").string(), FALSE, EISDIR},
      {"", TRUE, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_FALSE(os::CopyFileA((src_ / "file").c_str(), c.target.c_str(), c.failIfExists));
    EXPECT_EQ(os::GetLastCopyError(), c.error) << std::strerror(os::GetLastCopyError());
    EXPECT_EQ(Listing(dst_), before);
    EXPECT_TRUE(fs::is_empty(dst_ / "folder"));
    EXPECT_EQ(ReadFile(dst_ / "plain"), "plain");
  }
}

TEST_F(FileCopyTest, NullPointersFailWithEinval) {
  WriteFile(src_ / "file", "data");
  const std::string from = (src_ / "file").string();
  const std::string to = (dst_ / "copy").string();
  EXPECT_FALSE(os::CopyFileA(nullptr, to.c_str(), TRUE));
  EXPECT_EQ(os::GetLastCopyError(), EINVAL);
  EXPECT_FALSE(os::CopyFileA(from.c_str(), nullptr, FALSE));
  EXPECT_EQ(os::GetLastCopyError(), EINVAL);
  EXPECT_FALSE(os::CopyFileA(nullptr, nullptr, TRUE));
  EXPECT_EQ(os::GetLastCopyError(), EINVAL);
  EXPECT_TRUE(fs::is_empty(dst_));

  // A success clears the reason of the failure before it.
  EXPECT_TRUE(os::CopyFileA(from.c_str(), to.c_str(), TRUE));
  EXPECT_EQ(os::GetLastCopyError(), 0);
}

TEST_F(FileCopyTest, TakesAnyBytesInNames) {
  WriteFile(src_ / "file", "data");
  // Apart from the slash and the zero byte, a Linux file name can hold any byte. The set includes
  // bytes that are not valid UTF-8 and characters that a shell would interpret.
  const std::set<std::string> names{"line\nbreak", "quote\"'`$(x)", "-leading-dash", "\xff\xfe\x80",
                                    " spaced ",    "*?[glob]",      "tab\there"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(os::CopyFileA((src_ / "file").c_str(), (dst_ / name).c_str(), TRUE));
    EXPECT_EQ(ReadFile(dst_ / name), "data");
  }
  // Comparing the whole set shows that each name arrived byte for byte, with nothing trimmed,
  // escaped or added.
  EXPECT_EQ(Listing(dst_), names);
}

TEST_F(FileCopyTest, NameWithoutFolderLandsInTheCurrentFolder) {
  WriteFile(src_ / "file", "data");
  const fs::path before = fs::current_path();
  // The current folder is shared by the whole process. It is restored before the ASSERT, which
  // returns from the test when it fails and would otherwise leave later tests in dst_.
  fs::current_path(dst_);
  const BOOL ok = os::CopyFileA((src_ / "file").c_str(), "copy", TRUE);
  fs::current_path(before);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadFile(dst_ / "copy"), "data");
}

// Two copies to one name at the same moment, again and again: with failIfExists
// exactly one wins and the other fails; replacing, both succeed. Either way the
// result holds one source whole, never a mix, and no temporary stays behind.
// Returns what went wrong first, empty if nothing did; it also runs in a death
// test's child, where gtest's assertions do not count.
std::string Race(const fs::path& srcDir, const fs::path& dstDir, BOOL failIfExists, int rounds) {
  // Both sources have the same length, 262144 bytes, so a mixture of the two could not be told by
  // its size, only by its contents.
  const std::array<std::string, 2> data{RandomBytes(kKiB * 256, 1), RandomBytes(kKiB * 256, 2)};
  const std::array<std::string, 2> sources{(srcDir / "a").string(), (srcDir / "b").string()};
  for (std::size_t i = 0; i < 2; ++i) {
    std::ofstream(sources[i], std::ios::binary) << data[i];
  }
  const std::string target = (dstDir / "race").string();

  for (int round = 0; round < rounds; ++round) {
    std::array<Outcome, 2> outcomes{};
    // Holds each thread until both have arrived, so that the time needed to start the second does
    // not give the first a head start.
    std::latch start(2);
    // Captures by reference, which holds because both threads are joined before the round's locals
    // go away.
    auto copy = [&](std::size_t i) {
      start.arrive_and_wait();
      const BOOL ok = os::CopyFileA(sources[i].c_str(), target.c_str(), failIfExists);
      // Each thread writes its own element and the array is read after the joins, so no lock is
      // needed. The error is fetched on the thread that made the copy.
      outcomes[i] = Outcome{ok, os::GetLastCopyError()};
    };
    std::thread first(copy, 0);
    std::thread second(copy, 1);
    first.join();
    second.join();

    const std::string where = " in round " + std::to_string(round);
    const std::string result = ReadFile(target);
    if (failIfExists) {
      // Adds the results as numbers, so it relies on success being exactly 1: a sum of 0 means
      // that both lost, 2 that both believed they had won.
      if (outcomes[0].ok + outcomes[1].ok != 1) return "not exactly one winner" + where;
      const std::size_t winner = outcomes[0].ok ? 0 : 1;
      if (outcomes[1 - winner].error != EEXIST) {
        return "loser failed with " + std::string(std::strerror(outcomes[1 - winner].error)) +
               where;
      }
      if (result != data[winner]) return "not the winner's bytes" + where;
    } else {
      if (!outcomes[0].ok || !outcomes[1].ok) return "a replacing copy failed" + where;
      // Either source may come last, so both are accepted, but just as a whole.
      if (result != data[0] && result != data[1]) return "not one source whole" + where;
    }
    // The target is the one name allowed here, so the folder must hold nothing else when Race is
    // called. It is removed after each round so that the next one starts with a free name.
    if (Listing(dstDir) != std::set<std::string>{"race"}) return "a temporary stayed" + where;
    ::unlink(target.c_str());
  }
  return {};
}

TEST_F(FileCopyTest, ConcurrentCopiesToOneNameNeverReplace) {
  // Comparing with the empty string makes gtest print Race's description of what went wrong.
  EXPECT_EQ(Race(src_, dst_, TRUE, 200), "");
}

TEST_F(FileCopyTest, ConcurrentReplacingCopiesNeverMix) {
  EXPECT_EQ(Race(src_, dst_, FALSE, 100), "");
}

// A small file system of its own, to fill up. Needs the right to mount.
class FileCopyFullDiskTest : public FileCopyTest {
 protected:
  void SetUp() override {
    FileCopyTest::SetUp();
    // A fatal failure in the base's SetUp returns from that function alone, so it has to be
    // checked for here.
    if (HasFatalFailure()) return;
    small_ = root_ / "small";
    fs::create_directory(small_);
    if (::mount("tmpfs", small_.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
      // Skipping in SetUp leaves out the test's body, but TearDown still runs; mounted_ tells it
      // whether there is something to unmount.
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    // MNT_DETACH takes the mount out of the tree even while something still uses it. It has to
    // happen before the fixture's folder goes away, as a mount point cannot be removed.
    if (mounted_) ::umount2(small_.c_str(), MNT_DETACH);
    FileCopyTest::TearDown();
  }

  // Shows space that a listing cannot, such as that of an unnamed file still held open. The check
  // uses EXPECT because ASSERT cannot be used in a function that returns a value.
  [[nodiscard]] std::uint64_t FreeBlocks() const {
    struct statvfs info {};
    EXPECT_EQ(::statvfs(small_.c_str(), &info), 0);
    return info.f_bfree;
  }

  fs::path small_;
  bool mounted_ = false;
};

TEST_F(FileCopyFullDiskTest, FailsWithEnospcAndLeavesNothing) {
  // Across file systems the data goes by read and write: check those bytes too.
  const std::string fits = RandomBytes(kKiB * 100 + 3, 11);
  // 102403 bytes, which fit into the 256 KiB of the mount.
  WriteFile(src_ / "fits", fits);
  ASSERT_TRUE(os::CopyFileA((src_ / "fits").c_str(), (small_ / "fits").c_str(), TRUE));
  EXPECT_TRUE(ReadFile(small_ / "fits") == fits);

  WriteFile(small_ / "existing", "old");
  // 1 MiB, four times the size of the whole mount, so the copy must run out of space on the way.
  WriteFile(src_ / "big", RandomBytes(kKiB * 1024, 12));
  const auto before = Listing(small_);
  // Measured once both existing files are in place, so after each failed copy the number must be
  // exactly the same.
  const std::uint64_t freeBefore = FreeBlocks();
  for (const BOOL failIfExists : kBothModes) {
    SCOPED_TRACE(failIfExists ? "failIfExists" : "replace");
    const fs::path target = small_ / (failIfExists ? "big" : "existing");
    EXPECT_FALSE(os::CopyFileA((src_ / "big").c_str(), target.c_str(), failIfExists));
    EXPECT_EQ(os::GetLastCopyError(), ENOSPC) << std::strerror(os::GetLastCopyError());
    EXPECT_EQ(Listing(small_), before);
    EXPECT_EQ(ReadFile(small_ / "existing"), "old");
    EXPECT_EQ(FreeBlocks(), freeBefore) << "space of the failed copy was not given back";
  }
}

// File systems without unnamed temporary files (vfat, some FUSE), and those that
// also lack RENAME_NOREPLACE, are played by a seccomp filter in a child process
// that answers as such a kernel would.
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#else
// System call numbers differ between architectures, so the filter compares this value first and
// lets calls of another one through.
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#endif

// Arguments are stored as 64-bit values, but the filter loads 32 bits at a time. On a
// little-endian machine the low half comes first, so with args at offset 16 the flags of openat
// (index 2) are read at 32 and those of renameat2 (index 4) at 48.
constexpr std::uint32_t ArgLowWord(std::size_t index) {
  static_assert(std::endian::native == std::endian::little);
  return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + index * sizeof(std::uint64_t));
}

bool RefuseTmpfile(bool alsoNoReplace) {
  // O_TMPFILE includes the O_DIRECTORY bit, and the filter's JSET matches if any bit is set.
  // Without removing it, plain opens of a folder would be refused as well.
  constexpr std::uint32_t kTmpfileBit = O_TMPFILE & ~O_DIRECTORY;
  // 0xFFFFFFFF stands for no system call, so the rename check never matches when renameat2 should
  // keep working.
  const std::uint32_t renameNr = alsoNoReplace ? __NR_renameat2 : 0xFFFFFFFFU;
  // Jump offsets count from the following instruction, so adding or removing one means recounting
  // them. Numbered from 0, the openat test at 4 skips 3 to reach the rename test at 8, where the
  // call number is still loaded; the tests at 6, 8 and 10 skip to the final ALLOW at 12. An openat
  // with the temporary-file bit ends at 7 with EOPNOTSUPP, a renameat2 with RENAME_NOREPLACE at 11
  // with EINVAL.
  std::array<sock_filter, 13> filter{{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArgLowWord(2)),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpfileBit, 0, 5),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, renameNr, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArgLowWord(4)),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_NOREPLACE, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  }};
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  // An unprivileged process may install a filter only after giving up new privileges. Threads
  // started afterwards inherit the filter, so it also holds for the two threads of Race.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// In the death test's child a failure is a message and an exit code.
void Require(bool condition, const char* what) {
  if (!condition) {
    (void)std::fprintf(stderr, "failed: %s\n", what);
    // Ends the child at once without running destructors or exit handlers.
    std::_Exit(1);
  }
}

// Does not return: it leaves the process with 0 at the end or with 1 from the first Require that
// fails. The filter comes first so that it covers the copies that follow.
void CopyWithoutTmpfile(const fs::path& srcDir, const fs::path& dstDir, bool alsoNoReplace) {
  Require(RefuseTmpfile(alsoNoReplace), "installing the seccomp filter");
  // Proves that the filter works. If unnamed temporaries were still available, the checks below
  // could pass without testing the fallback.
  const int probe = ::open(dstDir.c_str(), O_TMPFILE | O_WRONLY, 0600);
  Require(probe < 0 && errno == EOPNOTSUPP, "O_TMPFILE is refused");

  const std::string data = RandomBytes(kKiB * 300, 21);
  WriteFile(srcDir / "file", data);
  const std::array<timespec, 2> times{timespec{1400000000, 5}, timespec{1400000001, 987654321}};
  Require(::utimensat(AT_FDCWD, (srcDir / "file").c_str(), times.data(), 0) == 0, "utimensat");
  const std::string from = (srcDir / "file").string();
  const std::string to = (dstDir / "copy").string();

  Require(os::CopyFileA(from.c_str(), to.c_str(), TRUE) != FALSE, "the copy succeeds");
  Require(ReadFile(to) == data, "the copy has the source's bytes");
  struct stat copied {};
  // Compares the modification time alone, as ReadFile has just read the copy and may have changed
  // its access time.
  Require(::stat(to.c_str(), &copied) == 0 && copied.st_mtim.tv_sec == times[1].tv_sec &&
              copied.st_mtim.tv_nsec == times[1].tv_nsec,
          "the copy has the source's modification time");

  WriteFile(srcDir / "other", "other");
  Require(os::CopyFileA((srcDir / "other").c_str(), to.c_str(), TRUE) == FALSE &&
              os::GetLastCopyError() == EEXIST,
          "a second copy to the name fails with EEXIST");
  Require(ReadFile(to) == data, "the first copy stays unchanged");
  Require(Listing(dstDir) == std::set<std::string>{"copy"}, "no temporary is left");

  ::unlink(to.c_str());
  // The copy was unlinked just before because Race accepts no name but its own in the folder.
  const std::string race = Race(srcDir, dstDir, TRUE, 50);
  Require(race.empty(), race.c_str());
  // EXPECT_EXIT counts a statement that returns as a failure, so success has to end the process
  // too.
  std::exit(0);
}

TEST_F(FileCopyTest, WorksWhereUnnamedTemporariesAreNotSupported) {
  for (const bool alsoNoReplace : {false, true}) {
    SCOPED_TRACE(alsoNoReplace ? "without RENAME_NOREPLACE either" : "with RENAME_NOREPLACE");
    // A folder for each mode, so that leftovers of the first child cannot disturb the second.
    const fs::path dstDir = dst_ / (alsoNoReplace ? "b" : "a");
    fs::create_directory(dstDir);
    // The child process takes the filter with it when it exits; installed in the test process
    // itself it would stay for the tests after this one.
    EXPECT_EXIT(CopyWithoutTmpfile(src_, dstDir, alsoNoReplace), ::testing::ExitedWithCode(0), "");
  }
}

#endif  // x86-64 or AArch64

}  // namespace
