// Files dropped on the window: copied byte for byte into the drop folder, never
// over a file already there, and then the import page is requested.
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "OstrelConstants.h"
#include "harness/Drop.h"
#include "harness/Fixture.h"
#include "harness/Loopback.h"
#include "harness/Wait.h"

namespace ostrel::wine {
namespace {

// A file that cannot be opened gives "<missing>", which keeps it apart from an empty one and lets
// a polling caller simply try again.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<missing>");
}

// The temporary stream is closed at the end of the statement, so the content is written out before
// the caller goes on.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Bytes that a text-mode copy or a short buffer would change: NULs, CR LF, ^Z,
// every byte value, and more than one buffer's worth.
std::string Contents(int seed, size_t size) {
  std::string bytes = "\r\n\x1a";
  // Appended separately, since a NUL inside the literal would end the string built from it.
  bytes.push_back('\0');
  unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1;
  while (bytes.size() < size) {
    // A linear congruential step whose unsigned overflow wraps by definition, so a seed gives the
    // same bytes on every run. Bits 16 to 23 are taken because the lowest bits of such a generator
    // repeat after very few steps.
    state = state * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(state >> 16));
  }
  return bytes;
}

struct DroppedFile {
  std::string name;
  std::string content;
};

class DropTest : public LauncherTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    ASSERT_EQ(GetACP(), 1252u) << "the names below are code page 1252 text";
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process number and the list kind go into every name, so the two variants and other runs
    // do not meet each other's files in the shared drop folder.
    const std::string tag = std::to_string(GetCurrentProcessId()) + "-" + (GetParam() ? "w" : "a");
    source_ = std::string(temp) + "ostrel-drop-" + tag + "\\";
    CreateDirectoryA(source_.c_str(), nullptr);
    // The first file is longer than 65536 bytes, the second has accented letters as single bytes
    // of code page 1252, and the third meets a name that is already taken.
    files_ = {{"plain-" + tag + ".txt", Contents(1, 70000)},
              {"caf\xe9 cr\xe8me-" + tag + ".bin", Contents(2, 1000)},
              {"taken-" + tag + ".txt", Contents(3, 100)}};
    for (const DroppedFile& file : files_) WriteFile(source_ + file.name, file.content);
    // A file of the same name from an earlier drop.
    WriteFile(InDropFolder(files_[2].name), "from an earlier drop");
  }

  void TearDown() override {
    LauncherTest::TearDown();
    // The files go first, as RemoveDirectory only removes an empty directory.
    for (const DroppedFile& file : files_) {
      DeleteFileA((source_ + file.name).c_str());
      DeleteFileA(InDropFolder(file.name).c_str());
    }
    RemoveDirectoryA(source_.c_str());
  }

  static std::string InDropFolder(const std::string& name) {
    return std::string(ostrel::kDropFolder) + name;
  }

  std::string source_;
  std::vector<DroppedFile> files_;
};

TEST_P(DropTest, FilesLandByteExactWithoutReplacingAndTheImportPageIsRequested) {
  // Listening before the launcher starts, so that its very first request is not lost.
  HttpRecorder server;
  ASSERT_TRUE(server.Listening()) << "port 1200 is in use";
  Launcher launcher;
  HWND window = launcher.WaitForWindow(kWindowLimit);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(server.WaitForGet(std::string(ostrel::kStartPath), kStateLimit))
      << "the start address was not requested";
  // The number of requests so far is handed to the later wait, so that only what follows the drop
  // counts for it.
  const size_t before = server.RequestLines().size();

  std::vector<std::string> paths;
  for (const DroppedFile& file : files_) paths.push_back(source_ + file.name);
  ASSERT_TRUE(PostDrop(window, paths, GetParam()));

  // Only the first two files are expected to arrive. A copy still being written compares unequal
  // and is read again until the limit.
  for (size_t i = 0; i < 2; ++i) {
    const std::string copy = InDropFolder(files_[i].name);
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(copy) == files_[i].content; }, kStateLimit))
        << copy << " holds " << ReadFile(copy).size() << " bytes";
  }
  EXPECT_TRUE(server.WaitForGet(std::string(ostrel::kImportPath), kStateLimit, before))
      << "the import address was not requested after the drop";
  // Checked after the import request, which follows the copying, so a replacement would have
  // happened by now.
  EXPECT_EQ(ReadFile(InDropFolder(files_[2].name)), "from an earlier drop");
  EXPECT_TRUE(launcher.Running());
}

INSTANTIATE_TEST_SUITE_P(Lists, DropTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wide" : "SingleByte"; });

// Widens byte by byte, which is right for ASCII only: a signed char of 0xE9 would become 0xFFE9
// instead of 0x00E9.
std::wstring WideAscii(std::string_view text) { return std::wstring(text.begin(), text.end()); }

std::string ReadWide(const std::wstring& path) {
  // Sharing for reading alone makes the open fail while another handle is writing the file. That
  // too gives "<missing>", and the polling test tries again.
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  // A successful read of zero bytes marks the end of the file; got holds the size of each piece,
  // as the last one rarely fills the buffer.
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool WriteWide(const std::wstring& path, const std::string& content) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  // A short write counts as a failure, so a test never starts from a truncated source file.
  const bool written = ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &put,
                                   nullptr) != FALSE &&
                       put == content.size();
  CloseHandle(file);
  return written;
}

// Names of every script, most of them outside code page 1252, in one drop as
// the shell hands it over (a wide list): each lands under its own name.
class WideNameDropTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    tag_ = std::to_wstring(GetCurrentProcessId());
    source_ = std::wstring(temp) + L"ostrel-names-" + tag_ + L"\\";
    CreateDirectoryW(source_.c_str(), nullptr);
    // Plain ASCII, a letter that code page 1252 has, Cyrillic, Chinese characters, and an emoji
    // that takes two UTF-16 units.
    const wchar_t* names[] = {
        L"plain",        L"caf\u00e9",        L"\u041e\u0442\u0447\u0451\u0442",
        L"\u6587\u66f8", L"emoji-\U0001F600",
    };
    int seed = 10;
    for (const wchar_t* name : names) {
      // Each file gets its own seed, so contents that landed under each other's names would be
      // noticed. The entry is added before the file is written, so TearDown also removes one whose
      // writing failed.
      files_.push_back({std::wstring(name) + L"-" + tag_ + L".txt", Contents(seed++, 5000)});
      ASSERT_TRUE(WriteWide(source_ + files_.back().name, files_.back().content));
    }
  }

  void TearDown() override {
    LauncherTest::TearDown();
    for (const File& file : files_) {
      DeleteFileW((source_ + file.name).c_str());
      DeleteFileW(InDropFolder(file.name).c_str());
    }
    RemoveDirectoryW(source_.c_str());
  }

  static std::wstring InDropFolder(const std::wstring& name) {
    return WideAscii(ostrel::kDropFolder) + name;
  }

  struct File {
    std::wstring name;
    std::string content;
  };
  std::wstring tag_;
  std::wstring source_;
  std::vector<File> files_;
};

TEST_F(WideNameDropTest, EveryNameLandsByteForByteThenTheImportPageIsRequested) {
  HttpRecorder server;
  ASSERT_TRUE(server.Listening()) << "port 1200 is in use";
  Launcher launcher;
  HWND window = launcher.WaitForWindow(kWindowLimit);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(server.WaitForGet(std::string(ostrel::kStartPath), kStateLimit));
  const size_t before = server.RequestLines().size();

  std::vector<std::wstring> paths;
  for (const File& file : files_) paths.push_back(source_ + file.name);
  ASSERT_TRUE(PostDrop(window, paths));

  // Waits for the import request first and then looks at the files, the reverse of the test above.
  EXPECT_TRUE(server.WaitForGet(std::string(ostrel::kImportPath), kStateLimit, before))
      << "the import address was not requested after the drop";
  for (size_t i = 0; i < files_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(WaitUntil(
        [&] { return ReadWide(InDropFolder(files_[i].name)) == files_[i].content; }, kStateLimit))
        << "file " << i << " of the drop did not land under its own name";
  }
  // Nothing under a name that a code page made of it.
  WIN32_FIND_DATAW found{};
  HANDLE search =
      FindFirstFileW((WideAscii(ostrel::kDropFolder) + L"*-" + tag_ + L".txt").c_str(), &found);
  int landed = 0;
  if (search != INVALID_HANDLE_VALUE) {
    // FindFirstFile has already delivered the first match, so it is counted before the next one is
    // asked for.
    do ++landed;
    while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // Five names were dropped. An extra copy under a mangled name would still end in the tag and
  // raise the count to six.
  EXPECT_EQ(landed, static_cast<int>(files_.size()));
  EXPECT_TRUE(launcher.Running());
}

}  // namespace
}  // namespace ostrel::wine
