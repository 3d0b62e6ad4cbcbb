// The copy queue behind a window of this thread: the copies run on a thread of
// their own while the test pumps the window's messages, as the launcher's loop
// would. The copy's temporary hook holds a copy at a point the test chooses, so
// nothing here depends on how fast the disk is.
#include <gtest/gtest.h>

// The system headers below need it first.
#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "os/CopyQueue.h"
#include "os/Drop.h"
#include "os/win32/FileCopyHook.h"
#include "os/win32/Utf8.h"
#include "support/Files.h"
#include "support/win32/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ostrel::test_support::RandomBytes;
using ostrel::test_support::TempFolder;
namespace support = ostrel::test_support;

constexpr auto kLimit = 10s;
constexpr std::size_t kFileSize = 4 * 1024 * 1024 + 5;
constexpr wchar_t kHostTitle[] = L"Copy queue test";

// Holds each copy, once its temporary is complete, until the test lets it go
// or a while has passed (so that a queue that copies on this thread ends too).
class CopyGate {
 public:
  CopyGate() {
    os::SetCopyTemporaryHook([this](const std::wstring&) { Wait(); });
  }
  ~CopyGate() {
    OpenAll();
    os::SetCopyTemporaryHook(nullptr);
  }
  CopyGate(const CopyGate&) = delete;
  CopyGate& operator=(const CopyGate&) = delete;

  // Lets the copies held so far, and `more` after them, through.
  void Open(int more = 1) {
    const std::lock_guard lock(mutex_);
    allowed_ = arrived_ + more - 1;
    changed_.notify_all();
  }
  void OpenAll() { Open(1000); }
  [[nodiscard]] int Arrived() {
    const std::lock_guard lock(mutex_);
    return arrived_;
  }

 private:
  void Wait() {
    std::unique_lock lock(mutex_);
    const int number = ++arrived_;
    changed_.wait_for(lock, 3s, [&] { return allowed_ >= number; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  int allowed_ = 0;
};

// Runs this thread's messages until `condition` holds; false after `limit`.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

// The first descendant of `parent` for which `match` holds.
HWND FindChild(HWND parent, const std::function<bool(HWND)>& match) {
  struct Search {
    const std::function<bool(HWND)>* match;
    HWND found = nullptr;
  } search{&match};
  ::EnumChildWindows(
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

HWND VisibleProgress(HWND host) {
  return FindChild(host, [](HWND child) {
    return ClassOf(child) == PROGRESS_CLASSW && ::IsWindowVisible(child);
  });
}

HWND ButtonLabelled(HWND parent, const std::wstring& text) {
  return FindChild(parent, [&](HWND child) {
    return ClassOf(child) == L"Button" && TextOf(child) == text && ::IsWindowVisible(child);
  });
}

// Clicks `button` of the dialog that asks, once it shows on `thread`; false when
// none showed.
bool AnswerDialog(DWORD thread, const std::wstring& button) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(
        thread,
        [](HWND window, LPARAM found) -> BOOL {
          if (ClassOf(window) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
          *reinterpret_cast<HWND*>(found) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    if (dialog != nullptr) {
      if (HWND target = ButtonLabelled(dialog, button)) {
        ::SendMessageW(target, BM_CLICK, 0, 0);
        return true;
      }
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// Every name in the folder, hidden ones included: a leftover temporary shows.
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

LRESULT CALLBACK HostProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(window, msg, wParam, lParam);
}

class CopyQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"CopyQueueTestHost";
    ::RegisterClassExW(&windowClass);
    host_ = ::CreateWindowExW(0, L"CopyQueueTestHost", kHostTitle,
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 640, 480, nullptr,
                              nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(host_, nullptr);
    RECT client{};
    ::GetClientRect(host_, &client);
    // The page's stand-in: laid over the whole client area, as the form lays
    // its controls.
    content_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                 client.bottom, host_, nullptr, windowClass.hInstance, nullptr);
    ::ShowWindow(host_, SW_SHOWNORMAL);
    os::DragAcceptFiles(host_, TRUE);
    for (int i = 0; i < 3; ++i) {
      const std::string name = "file" + std::to_string(i) + ".bin";
      contents_.push_back(RandomBytes(kFileSize, i + 1));
      support::WriteFile(sources_.Path() / name, contents_.back());
      items_.push_back({sources_.Ansi() + name, drop_.Ansi() + name});
    }
  }

  void TearDown() override {
    if (::IsWindow(host_)) ::DestroyWindow(host_);
    PumpUntil([] { return false; }, 50ms);
  }

  // Queues the drop's copies; the time the call took.
  std::chrono::milliseconds Queue() {
    const auto start = std::chrono::steady_clock::now();
    os::QueueCopies(items_, [this] { ++done_; });
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  }

  [[nodiscard]] int ContentHeight() const {
    RECT rect{};
    ::GetWindowRect(content_, &rect);
    return rect.bottom - rect.top;
  }
  [[nodiscard]] int ClientHeight() const {
    RECT rect{};
    ::GetClientRect(host_, &rect);
    return rect.bottom;
  }

  // Each file in the drop folder holds all its bytes, and nothing else is there.
  void ExpectOnlyWholeCopies() const {
    for (const std::string& name : Listing(drop_.Path())) {
      ASSERT_EQ(name.rfind("file", 0), 0u) << "left in the drop folder: " << name;
      const std::size_t index = static_cast<std::size_t>(name[4] - '0');
      ASSERT_LT(index, contents_.size()) << name;
      EXPECT_TRUE(support::ReadFile(drop_.Path() / name) == contents_[index])
          << name << " is not whole";
    }
  }

  TempFolder sources_;
  TempFolder drop_;
  HWND host_ = nullptr;
  HWND content_ = nullptr;
  std::vector<std::string> contents_;
  std::vector<os::CopyItem> items_;
  int done_ = 0;
};

TEST_F(CopyQueueTest, CopiesBehindTheWindowWithAnAdvancingBarAndEndOnce) {
  CopyGate gate;
  EXPECT_LT(Queue(), 500ms) << "the window's thread waited for the copies";
  ASSERT_TRUE(PumpUntil([&] { return VisibleProgress(host_) != nullptr; }))
      << "no progress shown while the first copy is held";
  HWND progress = VisibleProgress(host_);
  // The bar takes the foot of the window; the page stays above it.
  EXPECT_LT(ContentHeight(), ClientHeight());
  EXPECT_NE(ButtonLabelled(host_, L"Cancel"), nullptr);
  const auto before = ::SendMessageW(progress, PBM_GETPOS, 0, 0);

  gate.Open();  // the first copy ends, the second one goes on to its hold
  EXPECT_TRUE(PumpUntil([&] { return ::SendMessageW(progress, PBM_GETPOS, 0, 0) > before; }))
      << "the bar did not advance past " << before;
  EXPECT_EQ(done_, 0);

  gate.OpenAll();
  ASSERT_TRUE(PumpUntil([&] { return done_ > 0; }));
  PumpUntil([] { return false; }, 300ms);
  EXPECT_EQ(done_, 1);
  EXPECT_EQ(Listing(drop_.Path()), (std::set<std::string>{"file0.bin", "file1.bin", "file2.bin"}));
  ExpectOnlyWholeCopies();
  EXPECT_EQ(VisibleProgress(host_), nullptr) << "the bar stayed after the copies";
  EXPECT_EQ(ContentHeight(), ClientHeight()) << "the page did not get the foot back";
}

// The program's paths are UTF-8: the bar counts a file's bytes whatever the
// script of its name.
TEST_F(CopyQueueTest, TheBarCountsTheBytesOfAFileOfAnyScript) {
  const std::string name = "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.bin";  // "Отчёт.bin"
  const std::wstring wideName = L"\u041E\u0442\u0447\u0451\u0442.bin";
  support::WriteFile(sources_.Path() / std::filesystem::path(wideName), contents_[0]);
  items_ = {{sources_.Ansi() + name, drop_.Ansi() + name}};
  CopyGate gate;
  Queue();
  HWND text = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    text = FindChild(host_, [](HWND child) {
      return ::IsWindowVisible(child) && TextOf(child).rfind(L"Copying ", 0) == 0;
    });
    return text != nullptr;
  })) << "no progress shown";
  // The bytes part comes only with a size, which only a file found by its name has
  // ("... 0 of 1 file, 0 bytes of 4.00 MB").
  EXPECT_NE(TextOf(text).find(L" of 1 file, "), std::wstring::npos)
      << "the file's size was not found: " << os::win32::WideToUtf8(TextOf(text));
  gate.OpenAll();
  ASSERT_TRUE(PumpUntil([&] { return done_ > 0; }));
}

TEST_F(CopyQueueTest, CancelStopsTheDropLeavesNothingPartialAndSaysWhat) {
  CopyGate gate;
  Queue();
  ASSERT_TRUE(PumpUntil([&] { return ButtonLabelled(host_, L"Cancel") != nullptr; }));
  ::SendMessageW(ButtonLabelled(host_, L"Cancel"), BM_CLICK, 0, 0);
  gate.OpenAll();
  ASSERT_TRUE(PumpUntil([&] { return done_ > 0; })) << "a cancelled drop never ended";
  EXPECT_EQ(done_, 1);
  EXPECT_LT(Listing(drop_.Path()).size(), items_.size()) << "nothing was left out";
  ExpectOnlyWholeCopies();
  // What was left out is said in the bar, which a click puts away.
  const HWND label = FindChild(host_, [](HWND child) {
    return ClassOf(child) == L"Static" && ::IsWindowVisible(child) && !TextOf(child).empty();
  });
  ASSERT_NE(label, nullptr);
  EXPECT_NE(TextOf(label).find(L"left out: copying was stopped"), std::wstring::npos)
      << "the bar says: " << TextOf(label).c_str();
  ASSERT_NE(ButtonLabelled(host_, L"Close"), nullptr);
  ::SendMessageW(ButtonLabelled(host_, L"Close"), BM_CLICK, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(label));
  EXPECT_EQ(ContentHeight(), ClientHeight());
}

TEST_F(CopyQueueTest, ClosingDuringCopiesAsksThenKeepsCopyingOrStops) {
  CopyGate gate;
  Queue();
  ASSERT_TRUE(PumpUntil([&] { return gate.Arrived() > 0; }));
  const DWORD thread = ::GetCurrentThreadId();

  bool answered = false;
  std::thread keep([&] { answered = AnswerDialog(thread, L"&Keep copying"); });
  ::SendMessageW(host_, WM_CLOSE, 0, 0);
  keep.join();
  EXPECT_TRUE(answered) << "closing did not ask";
  ASSERT_TRUE(::IsWindow(host_)) << "the window closed while copying";

  answered = false;
  // The held copy is let go by the gate's own timeout, after Stop copying has
  // cancelled the drop: opening it from here would race the cancel.
  std::thread stop([&] { answered = AnswerDialog(thread, L"&Stop copying"); });
  ::SendMessageW(host_, WM_SYSCOMMAND, SC_CLOSE, 0);
  stop.join();
  EXPECT_TRUE(answered) << "closing did not ask the second time";
  EXPECT_FALSE(::IsWindow(host_)) << "the window stayed after Stop copying";
  // The close waits for the copy thread only so long (a stalled share must not
  // hold it); the held copy, let go by the gate, then removes its temporary.
  PumpUntil(
      [&] {
        for (const std::string& name : Listing(drop_.Path()))
          if (name.rfind("file", 0) != 0) return false;
        return true;
      },
      5s);
  EXPECT_EQ(done_, 0) << "a drop stopped at the close still ended";
  EXPECT_LT(Listing(drop_.Path()).size(), items_.size());
  ExpectOnlyWholeCopies();
}

}  // namespace
