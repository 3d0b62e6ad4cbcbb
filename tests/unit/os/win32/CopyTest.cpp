/*
 * Checks the file copy on real files: the bytes, times and attributes that land, the error a
 * refused copy reports, and what stays behind in the target folder. A test writes its sources into
 * one temporary folder, copies into another, reads os::GetLastCopyError straight after the call
 * and compares the target folder's listing with the names it expects. Two injection points reach
 * inside a copy: the progress callback can stop it, and the temporary hook sees the unpublished
 * file. The hook outlives the call that sets it, so a test that sets it must clear it before its
 * locals go. Paths are passed to the copy as UTF-8 but mostly checked through wide paths, so both
 * forms must name the same file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "os/FileCopy.h"
#include "os/win32/FileCopyHook.h"
#include "support/Files.h"
#include "support/win32/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using ostrel::test_support::RandomBytes;
using ostrel::test_support::TempFolder;
// Qualified: the system has a ReadFile and a WriteFile of its own.
namespace support = ostrel::test_support;

// Every name in the folder, hidden ones included: a leftover temporary shows.
std::set<std::wstring> Listing(const fs::path& folder) {
  // A set makes the comparison independent of the order in which the directory is enumerated; an
  // empty folder gives an empty set, as "." and ".." are skipped.
  std::set<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().wstring());
  return names;
}

// The zeroed structure makes a failed query return time 0, which differs from the time the test
// sets, so a missing file fails the comparison.
FILETIME LastWrite(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

class CopyTest : public ::testing::Test {
 protected:
  // Sources and the drop folder apart, so that the drop folder's listing shows
  // exactly what the copies left.
  TempFolder sources_;
  TempFolder drop_;
};

TEST_F(CopyTest, CopiesEveryByteAndTheModificationTime) {
  // 3 MiB and 17 bytes, 3145745 in all: no multiple of a power-of-two buffer, so the short last
  // piece is tested too.
  const std::string data = RandomBytes(3 * 1024 * 1024 + 17, 1);
  support::WriteFile(sources_.Path() / "data.bin", data);
  // A time years in the past: a copy that merely got the current time would not match it.
  FILETIME old{};
  old.dwHighDateTime = 0x01D00000;  // some day in 2014
  // Setting the time needs only FILE_WRITE_ATTRIBUTES; the data is not opened for writing.
  HANDLE file = ::CreateFileW((sources_.Path() / "data.bin").c_str(), FILE_WRITE_ATTRIBUTES, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::SetFileTime(file, nullptr, nullptr, &old);
  ::CloseHandle(file);

  // Both modes start with no file at the target. The remove matters in the second round, where the
  // first round's copy is still there; in the first it finds nothing and does no harm.
  for (const BOOL failIfExists : {TRUE, FALSE}) {
    SCOPED_TRACE(failIfExists ? "fail if exists" : "replace");
    const fs::path target = drop_.Path() / "data.bin";
    fs::remove(target);
    // Names are appended to Ansi() directly, which works only because it ends in a separator.
    ASSERT_TRUE(os::CopyFileA((sources_.Ansi() + "data.bin").c_str(), target.string().c_str(),
                              failIfExists));
    EXPECT_EQ(os::GetLastCopyError(), 0);
    EXPECT_TRUE(support::ReadFile(target) == data);
    const FILETIME copied = LastWrite(target);
    EXPECT_EQ(::CompareFileTime(&old, &copied), 0);
    EXPECT_EQ(Listing(drop_.Path()), std::set<std::wstring>{L"data.bin"});
  }
}

TEST_F(CopyTest, ReportsProgressAndAStoppedCopyLeavesNothing) {
  const std::string data = RandomBytes(3 * 1024 * 1024 + 17, 2);
  support::WriteFile(sources_.Path() / "data.bin", data);
  const std::string source = sources_.Ansi() + "data.bin";
  const fs::path target = drop_.Path() / "data.bin";

  std::vector<std::uint64_t> reports;
  ASSERT_TRUE(os::CopyFileWithProgressA(source.c_str(), target.string().c_str(), TRUE,
                                        [&](std::uint64_t copied) {
                                          reports.push_back(copied);
                                          return true;
                                        }));
  EXPECT_TRUE(support::ReadFile(target) == data);
  ASSERT_FALSE(reports.empty());
  // Sorted allows equal neighbours, so a repeated figure passes but a falling one does not. The
  // last report must be the whole size, 3145745.
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(reports.back(), data.size());
  // The next copy also runs with "fail if exists": with this file still there it would be refused
  // for its name and not by the callback.
  fs::remove(target);

  // The first report makes asked 1 and goes on (1 < 2), the second makes it 2 and stops. A count
  // still at 2 afterwards shows that the callback is not asked again once it has said no.
  int asked = 0;
  EXPECT_FALSE(os::CopyFileWithProgressA(source.c_str(), target.string().c_str(), TRUE,
                                         [&](std::uint64_t) { return ++asked < 2; }));
  EXPECT_EQ(os::GetLastCopyError(), ERROR_REQUEST_ABORTED);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(Listing(drop_.Path()).empty()) << "a stopped copy left something";
}

TEST_F(CopyTest, AnExistingNameIsKeptUnlessReplacingIsAsked) {
  support::WriteFile(sources_.Path() / "note.txt", "new");
  support::WriteFile(drop_.Path() / "note.txt", "old");
  const std::string source = sources_.Ansi() + "note.txt";
  const std::string target = drop_.Ansi() + "note.txt";

  EXPECT_FALSE(os::CopyFileA(source.c_str(), target.c_str(), TRUE));
  EXPECT_EQ(os::GetLastCopyError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(support::ReadFile(drop_.Path() / "note.txt"), "old");
  // A file onto itself, as for a file dropped from the drop folder.
  EXPECT_FALSE(os::CopyFileA(target.c_str(), target.c_str(), TRUE));
  EXPECT_EQ(os::GetLastCopyError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(support::ReadFile(drop_.Path() / "note.txt"), "old");

  // Only the last argument differs from the refused copy above, so the flag alone decides. The
  // listing then shows that replacing left no temporary or second name.
  EXPECT_TRUE(os::CopyFileA(source.c_str(), target.c_str(), FALSE));
  EXPECT_EQ(support::ReadFile(drop_.Path() / "note.txt"), "new");
  EXPECT_EQ(Listing(drop_.Path()), std::set<std::wstring>{L"note.txt"});
}

TEST_F(CopyTest, FailuresReportTheirReasonAndLeaveNothing) {
  support::WriteFile(sources_.Path() / "file.txt", "text");
  fs::create_directory(sources_.Path() / "folder");
  // A file already in place lets the listing show both kinds of damage: something added and
  // something removed.
  support::WriteFile(drop_.Path() / "kept.txt", "kept");
  struct Case {
    const char* what;
    std::string source;
    std::string target;
    DWORD error;
  };
  const Case cases[] = {
      {"missing source", sources_.Ansi() + "missing.txt", drop_.Ansi() + "missing.txt",
       ERROR_FILE_NOT_FOUND},
      {"missing drop folder", sources_.Ansi() + "file.txt", drop_.Ansi() + "absent\\file.txt",
       ERROR_PATH_NOT_FOUND},
      {"a folder as the source", sources_.Ansi() + "folder", drop_.Ansi() + "folder",
       ERROR_ACCESS_DENIED},
      // A dropped drive root has no name part: the target is the folder itself.
      {"the drop folder as the target", sources_.Ansi() + "file.txt", drop_.Ansi(),
       ERROR_FILE_EXISTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(os::CopyFileA(c.source.c_str(), c.target.c_str(), TRUE));
    EXPECT_EQ(static_cast<DWORD>(os::GetLastCopyError()), c.error);
    EXPECT_EQ(Listing(drop_.Path()), std::set<std::wstring>{L"kept.txt"});
  }
  // For a null name only the refusal is checked, not the error code.
  EXPECT_FALSE(os::CopyFileA(nullptr, (drop_.Ansi() + "x").c_str(), TRUE));
  EXPECT_FALSE(os::CopyFileA((sources_.Ansi() + "file.txt").c_str(), nullptr, TRUE));
}

// Copies into `folder` a source that cannot be copied whole, and checks that the
// failure leaves the folder as it was.
void ExpectFailedCopyLeavesNothing(const fs::path& source, const fs::path& folder) {
  // Taken before the copy, so the helper works for a folder with or without files in it.
  const auto before = Listing(folder);
  // The name must be unused in the folder; otherwise the copy would fail for the existing name and
  // never get half-way.
  const std::string target = (folder / "partial.bin").string();
  EXPECT_FALSE(os::CopyFileA(source.string().c_str(), target.c_str(), TRUE));
  // Any error will do, because the callers make the copy fail for different reasons.
  EXPECT_NE(os::GetLastCopyError(), 0);
  EXPECT_EQ(Listing(folder), before);
}

TEST_F(CopyTest, ACopyThatFailsHalfWayLeavesNoPartialFile) {
  const std::string data = RandomBytes(4 * 1024 * 1024, 2);
  const fs::path source = sources_.Path() / "big.bin";
  support::WriteFile(source, data);
  bool tried = false;

  // A lock on the second half of the source makes reading fail there, after
  // the first half has been written. Wine does not hold reads to such locks.
  HANDLE holder = ::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  OVERLAPPED at{};
  // The lock starts at byte 2097152 of 4194304 and runs to the end of the file.
  at.Offset = static_cast<DWORD>(data.size() / 2);
  ASSERT_TRUE(::LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                           static_cast<DWORD>(data.size() / 2), 0, &at));
  // A second handle is needed for the probe: a byte-range lock does not stop reads through the
  // handle that took it.
  HANDLE reader = ::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  char byte = 0;
  DWORD got = 0;
  OVERLAPPED probe{};
  probe.Offset = at.Offset;
  // One byte at the start of the locked range tells whether this system holds reads to the lock.
  // Where it does not, the copy would succeed and the case is left out.
  const bool lockHolds = ::ReadFile(reader, &byte, 1, &got, &probe) == FALSE;
  ::CloseHandle(reader);
  if (lockHolds) {
    SCOPED_TRACE("source locked half-way");
    tried = true;
    // This must run before the unlock below, or nothing would stop the copy.
    ExpectFailedCopyLeavesNothing(source, drop_.Path());
  }
  ::UnlockFileEx(holder, 0, static_cast<DWORD>(data.size() / 2), 0, &at);
  ::CloseHandle(holder);

  // A volume too small for the file: writing fails half-way. Set to an empty
  // folder on a volume with less than 4 MiB free to run this case.
  if (const char* small = std::getenv("OSTREL_TEST_SMALL_FOLDER"); small != nullptr && *small) {
    SCOPED_TRACE("volume full half-way");
    tried = true;
    ExpectFailedCopyLeavesNothing(source, small);
  }
  // Skipped only when neither way was available; if both are, both run.
  if (!tried) GTEST_SKIP() << "no way to fail a copy half-way here";
}

TEST_F(CopyTest, AReadOnlySourceGivesAReadOnlyCopyAndNoLeftovers) {
  const fs::path source = sources_.Path() / "fixed.txt";
  support::WriteFile(source, "fixed");
  ASSERT_TRUE(::SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY));
  const fs::path target = drop_.Path() / "fixed.txt";
  ASSERT_TRUE(os::CopyFileA(source.string().c_str(), target.string().c_str(), TRUE));
  // Only the read-only bit is tested, since the file system may set others, such as the archive
  // bit.
  EXPECT_NE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(support::ReadFile(target), "fixed");
  EXPECT_EQ(Listing(drop_.Path()), std::set<std::wstring>{L"fixed.txt"});
}

// The temporary in the drop folder is hidden while incomplete, whatever its
// name; what is published carries the source's attributes and nothing of that.
// FILE_ATTRIBUTE_TEMPORARY can only be seen where the file system keeps it:
// NTFS does, Wine does not. (The tests' Wine prefix reports dot names as
// Windows does, not all of them hidden.)
TEST_F(CopyTest, TheTemporaryIsHiddenAndThePublishedCopyHasTheSourcesAttributes) {
  constexpr DWORD kMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;
  // The probe file asks for both marks and is read back to learn what this file system keeps. With
  // FILE_ATTRIBUTE_TEMPORARY kept, expectedMarks is 0x102, without it 0x2; the hidden bit is
  // demanded either way.
  const fs::path probe = drop_.Path() / "probe";
  HANDLE probing =
      ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, kMarks, nullptr);
  ASSERT_NE(probing, INVALID_HANDLE_VALUE);
  ::CloseHandle(probing);
  const DWORD expectedMarks =
      FILE_ATTRIBUTE_HIDDEN | (::GetFileAttributesW(probe.c_str()) & FILE_ATTRIBUTE_TEMPORARY);
  ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(::DeleteFileW(probe.c_str()));
  struct Case {
    const char* name;
    DWORD sourceAttributes;
  };
  const Case cases[] = {
      {"plain.txt", FILE_ATTRIBUTE_NORMAL},
      {"fixed.txt", FILE_ATTRIBUTE_READONLY},
      {"archived.txt", FILE_ATTRIBUTE_ARCHIVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = sources_.Path() / c.name;
    support::WriteFile(source, std::string(c.name) + " bytes");
    ASSERT_TRUE(::SetFileAttributesW(source.c_str(), c.sourceAttributes));
    std::wstring seenTemp;
    // Stays invalid if the hook is never called, which the assertion after the copy catches.
    DWORD seenAttributes = INVALID_FILE_ATTRIBUTES;
    std::string seenBytes;
    // The hook refers to locals of this round, so it must not survive the round.
    os::SetCopyTemporaryHook([&](const std::wstring& temp) {
      seenTemp = temp;
      seenAttributes = ::GetFileAttributesW(temp.c_str());
      seenBytes = support::ReadFile(temp);
    });
    const fs::path target = drop_.Path() / c.name;
    // The result is stored, not asserted at once: a failing ASSERT returns from the test, and the
    // hook would remain set with references to dead locals.
    const bool copied =
        os::CopyFileA(source.string().c_str(), target.string().c_str(), TRUE) != FALSE;
    os::SetCopyTemporaryHook(nullptr);
    ASSERT_TRUE(copied) << os::GetLastCopyError();

    // The temporary is made in the target's own folder, not in the system's temporary one.
    EXPECT_EQ(fs::path(seenTemp).parent_path(), drop_.Path());
    ASSERT_NE(seenAttributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(seenAttributes & kMarks, expectedMarks);
    // The hook runs when all bytes are written but the name is not yet published.
    EXPECT_EQ(seenBytes, std::string(c.name) + " bytes");

    const DWORD published = ::GetFileAttributesW(target.c_str());
    // This also fails for a missing target, because INVALID_FILE_ATTRIBUTES has every bit set.
    EXPECT_EQ(published & kMarks, 0u);
    EXPECT_EQ(published & FILE_ATTRIBUTE_READONLY, c.sourceAttributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(support::ReadFile(target), std::string(c.name) + " bytes");
    EXPECT_FALSE(fs::exists(seenTemp));
  }
}

// The first call measures, the second fills. The length is passed explicitly, so no terminating
// null is counted: "été" is 3 wide units and gives 5 bytes. An empty name gives 0 and so an empty
// string.
std::string Utf8(const std::wstring& wide) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
  return text;
}

TEST_F(CopyTest, NamesOfEveryScriptKeepTheirCharacters) {
  // The paths are UTF-8, whatever the system's code page (1252 here, which
  // has none of the letters below but the first two names').
  const std::wstring names[] = {
      L"\u00e9t\u00e9 \u00c4\u20ac.txt",
      L"caf\u00e9.txt",
      L"\u041e\u0442\u0447\u0451\u0442.txt",
      L"\u6587\u66f8.txt",
      L"emoji-\U0001F600.txt",
  };
  std::set<std::wstring> landed;
  for (const std::wstring& name : names) {
    SCOPED_TRACE(Utf8(name));
    // The source is created by its wide name and opened below by its UTF-8 name. Its content holds
    // the name, so a mix-up between files shows.
    support::WriteFile(sources_.Path() / name, Utf8(name) + " bytes");
    ASSERT_TRUE(os::CopyFileA((sources_.Ansi() + Utf8(name)).c_str(),
                              (drop_.Ansi() + Utf8(name)).c_str(), TRUE))
        << os::GetLastCopyError();
    landed.insert(name);
    EXPECT_EQ(support::ReadFile(drop_.Path() / name), Utf8(name) + " bytes");
  }
  // All copies stay in the folder until here, so a name that was altered on the way shows as a
  // difference.
  EXPECT_EQ(Listing(drop_.Path()), landed);
}

TEST_F(CopyTest, BytesThatAreNoUtf8NameNoFile) {
  // "été.txt" in code page 1252: refused, never read as some other name.
  support::WriteFile(sources_.Path() / L"\u00e9t\u00e9.txt", "accents");
  // 0xE9 opens a three-byte UTF-8 character, but "t" cannot continue one. The accented source does
  // exist, so a fallback to the code page would copy it and be noticed.
  EXPECT_FALSE(os::CopyFileA((sources_.Ansi() + "\xE9t\xE9.txt").c_str(),
                             (drop_.Ansi() + "\xE9t\xE9.txt").c_str(), TRUE));
  EXPECT_EQ(os::GetLastCopyError(), ERROR_INVALID_NAME);
  EXPECT_TRUE(Listing(drop_.Path()).empty());
}

TEST_F(CopyTest, OfCopiesRacingForOneNameExactlyOneLandsWhole) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 10;
  std::vector<std::string> contents;
  for (int i = 0; i < kThreads; ++i) {
    // Each source has its own seed, so a file mixed from two of them equals none.
    contents.push_back(RandomBytes(256 * 1024, 100 + i));
    support::WriteFile(sources_.Path() / ("source" + std::to_string(i)), contents.back());
  }
  for (int round = 0; round < kRounds; ++round) {
    const std::string target = drop_.Ansi() + "race" + std::to_string(round);
    // A starting gate: each thread counts itself in and spins until all six are there, so that the
    // copies overlap as much as possible.
    std::atomic<int> ready{0};
    std::atomic<int> won{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      // The index is captured by value because the loop changes it; the rest is by reference and
      // lives until the join below.
      threads.emplace_back([&, i] {
        const std::string source = sources_.Ansi() + "source" + std::to_string(i);
        ++ready;
        while (ready < kThreads) std::this_thread::yield();
        // A loser reads the error on its own thread right after its copy, and expects its own
        // reason whatever the other threads' copies did meanwhile.
        if (os::CopyFileA(source.c_str(), target.c_str(), TRUE))
          ++won;
        else
          EXPECT_EQ(os::GetLastCopyError(), ERROR_FILE_EXISTS);
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(won, 1);
    const std::string landed = support::ReadFile(target);
    EXPECT_NE(std::find(contents.begin(), contents.end(), landed), contents.end());
  }
  // One file for each of the 10 rounds: the 50 losing copies left no temporaries.
  EXPECT_EQ(Listing(drop_.Path()).size(), static_cast<std::size_t>(kRounds));
}

}  // namespace
