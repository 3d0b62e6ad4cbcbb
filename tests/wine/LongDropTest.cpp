// A drop whose copies take seconds: the window answers throughout, shows the
// copies' progress at its foot (which a screen reader in another process can
// read, and whose Cancel the keyboard reaches), can stop them without leaving a
// partial file, asks before it closes over them, and asks for the import page
// once they end.
//
// The sources are made sparse (their size set, no bytes written), so they cost
// the test nothing to make; copying them writes every byte.
// The system headers below need it first.
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "OstrelConstants.h"
#include "harness/Drop.h"
#include "harness/Fixture.h"
#include "harness/Loopback.h"
#include "harness/Wait.h"
#include "support/win32/AccessibleRead.h"

namespace ostrel::wine {
namespace {

// Enough that copying the drop on the window's thread holds it for seconds.
constexpr LONGLONG kFileSize = 1536LL * 1024 * 1024;
constexpr int kFiles = 3;
// The window must answer a message within this, every time it is asked.
constexpr UINT kAnswerMs = 500;

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

HWND FindChild(HWND parent, const std::function<bool(HWND)>& match) {
  struct Search {
    const std::function<bool(HWND)>* match;
    HWND found = nullptr;
  } search{&match};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!(*s->match)(child)) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND VisibleChild(HWND parent, const std::string& className, const std::string& text = "") {
  return FindChild(parent, [&](HWND child) {
    return _stricmp(ClassOf(child).c_str(), className.c_str()) == 0 && IsWindowVisible(child) &&
           (text.empty() || TextOf(child) == text);
  });
}

// The dialog a process shows over its window, if one shows.
HWND DialogOf(DWORD processId) {
  struct Search {
    DWORD processId;
    HWND found = nullptr;
  } search{processId};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s->processId || ClassOf(window) != "#32770" || !IsWindowVisible(window))
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool Answers(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, &result) != 0;
}

LONGLONG SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string TemporaryPattern() { return std::string(ostrel::kDropFolder) + ".ostrel-copy-*"; }

// The hidden file a copy writes before it takes its name.
bool TemporaryInDropFolder() {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(TemporaryPattern().c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// What a launcher killed in the middle of a copy leaves (the runs are serial).
void RemoveTemporaries() {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(TemporaryPattern().c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string path = std::string(ostrel::kDropFolder) + found.cFileName;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

class LongDropTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    RemoveTemporaries();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string tag = std::to_string(GetCurrentProcessId());
    source_ = std::string(temp) + "ostrel-long-drop-" + tag + "\\";
    CreateDirectoryA(source_.c_str(), nullptr);
    for (int i = 0; i < kFiles; ++i) {
      names_.push_back("long-" + tag + "-" + std::to_string(i) + ".bin");
      HANDLE file = CreateFileA((source_ + names_.back()).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      LARGE_INTEGER size{};
      size.QuadPart = kFileSize;
      ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
      CloseHandle(file);
      paths_.push_back(source_ + names_.back());
    }
  }

  void TearDown() override {
    LauncherTest::TearDown();
    RemoveTemporaries();
    for (const std::string& name : names_) {
      DeleteFileA((source_ + name).c_str());
      DeleteFileA(InDropFolder(name).c_str());
    }
    RemoveDirectoryA(source_.c_str());
  }

  static std::string InDropFolder(const std::string& name) {
    return std::string(ostrel::kDropFolder) + name;
  }

  // Starts the launcher, waits for its first page, and drops the files on it.
  HWND StartAndDrop() {
    window_ = launcher_.WaitForWindow(kWindowLimit);
    if (window_ == nullptr) return nullptr;
    EXPECT_TRUE(server_.WaitForGet(std::string(ostrel::kStartPath), kStateLimit));
    before_ = server_.RequestLines().size();
    EXPECT_TRUE(PostDrop(window_, paths_, true));
    return window_;
  }

  [[nodiscard]] size_t ImportRequests() const {
    const std::vector<std::string> lines = server_.RequestLines();
    const std::string wanted = "GET " + std::string(ostrel::kImportPath) + " ";
    return static_cast<size_t>(
        std::count_if(lines.begin() + static_cast<long>(before_), lines.end(),
                      [&](const std::string& line) { return line.rfind(wanted, 0) == 0; }));
  }

  // Each dropped name in the drop folder holds the whole file; no temporary is
  // left. The number of copies there.
  int ExpectOnlyWholeCopies() const {
    int landed = 0;
    for (const std::string& name : names_) {
      const LONGLONG size = SizeOf(InDropFolder(name));
      if (size < 0) continue;
      ++landed;
      EXPECT_EQ(size, kFileSize) << name << " is partial";
    }
    EXPECT_FALSE(TemporaryInDropFolder()) << "a temporary was left";
    return landed;
  }

  // Clicks `button` in the dialog the launcher shows; false when none shows.
  bool AnswerDialog(const std::string& button) const {
    HWND target = nullptr;
    WaitUntil(
        [&] {
          HWND dialog = DialogOf(launcher_.ProcessId());
          return dialog != nullptr && (target = VisibleChild(dialog, "Button", button)) != nullptr;
        },
        kStateLimit);
    if (target == nullptr) return false;
    PostMessageA(target, BM_CLICK, 0, 0);
    return true;
  }

  std::string source_;
  std::vector<std::string> names_;
  std::vector<std::string> paths_;
  HttpRecorder server_;
  Launcher launcher_;
  HWND window_ = nullptr;
  size_t before_ = 0;
};

TEST_F(LongDropTest, TheWindowAnswersThroughoutShowsProgressAndEveryCopyLands) {
  ASSERT_TRUE(server_.Listening()) << "port 1200 is in use";
  ASSERT_NE(StartAndDrop(), nullptr);
  int unanswered = 0;
  std::vector<LRESULT> positions;
  const bool ended = WaitUntil(
      [&] {
        if (!Answers(window_)) ++unanswered;
        if (HWND progress = VisibleChild(window_, PROGRESS_CLASSA)) {
          DWORD_PTR position = 0;
          if (SendMessageTimeoutA(progress, PBM_GETPOS, 0, 0, SMTO_NORMAL, kAnswerMs, &position))
            positions.push_back(static_cast<LRESULT>(position));
        }
        return ImportRequests() > 0;
      },
      120s);
  ASSERT_TRUE(ended) << "the import page was not requested after the drop";
  EXPECT_EQ(unanswered, 0) << "the window did not answer within " << kAnswerMs << " ms";
  ASSERT_GE(positions.size(), 2u) << "no progress shown";
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_GT(positions.back(), positions.front()) << "the progress did not advance";
  EXPECT_EQ(ExpectOnlyWholeCopies(), kFiles);
  Sleep(500);
  EXPECT_EQ(ImportRequests(), 1u) << "the import page was requested more than once";
  EXPECT_TRUE(launcher_.Running());
}

// The copy bar's button in the language the run expects: ctest runs this case
// a second time with the desktop in German (OSTREL_EXPECT_UI_CATALOG=de),
// where the launcher takes its texts from the German catalog built into it.
std::string CancelLabel() {
  const char* catalog = std::getenv("OSTREL_EXPECT_UI_CATALOG");
  return catalog != nullptr && std::string(catalog) == "de" ? "Abbrechen" : "Cancel";
}

TEST_F(LongDropTest, CancelLeavesNothingPartialAndTheImportPageOpens) {
  ASSERT_TRUE(server_.Listening()) << "port 1200 is in use";
  ASSERT_NE(StartAndDrop(), nullptr);
  HWND cancel = nullptr;
  const std::string label = CancelLabel();
  ASSERT_TRUE(
      WaitUntil([&] { return (cancel = VisibleChild(window_, "Button", label)); }, kStateLimit))
      << "no " << label << " while copying";
  PostMessageA(cancel, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return ImportRequests() > 0; }, kStateLimit))
      << "a cancelled drop did not end";
  EXPECT_LT(ExpectOnlyWholeCopies(), kFiles) << "Cancel left nothing out";
  EXPECT_EQ(ImportRequests(), 1u);
  EXPECT_TRUE(Answers(window_));
}

// Read from another process, as a screen reader reads it: the launcher hands
// out the objects that name the bar and its progress, and COM carries them.
TEST_F(LongDropTest, AScreenReaderReadsTheCopyBarAndItsProgress) {
  const bool comStarted = SUCCEEDED(CoInitialize(nullptr));
  ASSERT_TRUE(server_.Listening()) << "port 1200 is in use";
  ASSERT_NE(StartAndDrop(), nullptr);
  HWND progress = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (progress = VisibleChild(window_, PROGRESS_CLASSA)); }, kStateLimit))
      << "no progress shown";
  const auto bar = test_support::ReadAccessible(GetParent(progress));
  EXPECT_EQ(bar.role, ROLE_SYSTEM_STATUSBAR);
  EXPECT_EQ(bar.name, "Copying dropped files");
  const auto read = test_support::ReadAccessible(progress);
  EXPECT_EQ(read.role, ROLE_SYSTEM_PROGRESSBAR);
  EXPECT_EQ(read.name, "Copy progress");
  EXPECT_TRUE(std::regex_match(read.value, std::regex("[0-9]{1,3}%"))) << read.value;
  EXPECT_NE(read.description.find(" of 3 files"), std::string::npos) << read.description;

  HWND cancel = VisibleChild(window_, "Button", "Cancel");
  ASSERT_NE(cancel, nullptr);
  PostMessageA(cancel, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return ImportRequests() > 0; }, kStateLimit));
  if (comStarted) CoUninitialize();
}

// The window of the launcher's GUI thread that has the keyboard focus.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

void PressKey(HWND target, WPARAM key) {
  PostMessageA(target, WM_KEYDOWN, key, 1);
  PostMessageA(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

TEST_F(LongDropTest, F6ReachesCancelFromThePageAndEnterStopsTheCopies) {
  ASSERT_TRUE(server_.Listening()) << "port 1200 is in use";
  ASSERT_NE(StartAndDrop(), nullptr);
  HWND cancel = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (cancel = VisibleChild(window_, "Button", "Cancel")); }, kStateLimit))
      << "no Cancel while copying";
  HWND focus = FocusOf(window_);
  PressKey(focus != nullptr ? focus : window_, VK_F6);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(window_) == cancel; }, kStateLimit))
      << "F6 did not reach Cancel";
  PressKey(cancel, VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return ImportRequests() > 0; }, kStateLimit))
      << "Enter on Cancel did not stop the copies";
  EXPECT_LT(ExpectOnlyWholeCopies(), kFiles);
}

TEST_F(LongDropTest, ClosingDuringTheCopiesAsksToKeepCopyingOrStop) {
  ASSERT_TRUE(server_.Listening()) << "port 1200 is in use";
  ASSERT_NE(StartAndDrop(), nullptr);
  // Asked once the first copy is under way, whoever carries it out.
  ASSERT_TRUE(WaitUntil([] { return TemporaryInDropFolder(); }, kStateLimit))
      << "the copies did not begin";

  PostMessageA(window_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(AnswerDialog("&Keep copying")) << "closing during the copies did not ask";
  Sleep(300);
  EXPECT_TRUE(launcher_.Running()) << "Keep copying closed the launcher";
  EXPECT_TRUE(IsWindow(window_));

  PostMessageA(window_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(AnswerDialog("&Stop copying")) << "closing again did not ask";
  EXPECT_TRUE(launcher_.WaitForExit(kExitLimit).has_value()) << "Stop copying did not close";
  EXPECT_LT(ExpectOnlyWholeCopies(), kFiles);
  EXPECT_EQ(ImportRequests(), 0u) << "a drop stopped at the close opened the import page";
}

}  // namespace
}  // namespace ostrel::wine
