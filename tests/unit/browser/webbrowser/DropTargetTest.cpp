// The drop target the site gives the engine for the page: files from another
// program become the window's WM_DROPFILES, as a drop of the shell's does;
// anything else is refused. Another program's data object is played by one in
// another apartment, which reaches the target through a COM proxy as it would
// from another process.
#include "browser/webbrowser/DropTarget.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <thread>
#include <vector>

#include "FakeDataObject.h"
#include "browser/webbrowser/ComRef.h"

namespace browser::webbrowser {
namespace {

using testing::FakeDataObject;
using testing::WideDropBlock;

// A thread of the multithreaded apartment that holds `object` while the test
// uses it from the test's own apartment through a proxy.
class OtherApartment {
 public:
  explicit OtherApartment(std::vector<BYTE> block) {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, block = std::move(block)]() mutable {
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      auto* object = new FakeDataObject(std::move(block));
      CoMarshalInterThreadInterfaceInStream(IID_IDataObject, object, &stream_);
      object->Release();
      SetEvent(ready_);
      WaitForSingleObject(done_, INFINITE);
      CoUninitialize();
    });
    WaitForSingleObject(ready_, INFINITE);
  }
  OtherApartment(const OtherApartment&) = delete;
  OtherApartment& operator=(const OtherApartment&) = delete;
  ~OtherApartment() {
    Proxy();  // an unused stream still holds the object
    SetEvent(done_);
    thread_.join();
    CloseHandle(ready_);
    CloseHandle(done_);
  }
  // The proxy; the stream is used up by the first call.
  ComRef<IDataObject> Proxy() {
    IDataObject* proxy = nullptr;
    if (stream_ != nullptr)
      CoGetInterfaceAndReleaseStream(stream_, IID_IDataObject, reinterpret_cast<void**>(&proxy));
    stream_ = nullptr;
    return ComRef<IDataObject>::Adopt(proxy);
  }

 private:
  HANDLE ready_ = nullptr;
  HANDLE done_ = nullptr;
  IStream* stream_ = nullptr;
  std::thread thread_;
};

class DropTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    target_ = ComRef<IDropTarget>::Adopt(new DropTarget(window_));
  }
  void TearDown() override {
    target_.Reset();
    DestroyWindow(window_);
    OleUninitialize();
  }

  // What DragEnter, DragOver and Drop answer for `data` when the source
  // offers `offered`.
  struct Answers {
    DWORD enter = 0;
    DWORD over = 0;
    DWORD drop = 0;
  };
  Answers Drag(IDataObject* data, DWORD offered) {
    Answers answers{offered, offered, offered};
    const POINTL point{5, 5};
    EXPECT_EQ(target_->DragEnter(data, MK_LBUTTON, point, &answers.enter), S_OK);
    EXPECT_EQ(target_->DragOver(MK_LBUTTON, point, &answers.over), S_OK);
    EXPECT_EQ(target_->Drop(data, 0, point, &answers.drop), S_OK);
    return answers;
  }

  // The names of every WM_DROPFILES that reached the window, one list a drop;
  // the handles are finished as the window's handler finishes them.
  std::vector<std::vector<std::wstring>> Drops() {
    std::vector<std::vector<std::wstring>> drops;
    MSG msg;
    while (PeekMessageW(&msg, window_, WM_DROPFILES, WM_DROPFILES, PM_REMOVE)) {
      auto drop = reinterpret_cast<HDROP>(msg.wParam);
      std::vector<std::wstring> names;
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT at = 0; at < count; ++at) {
        std::wstring name(DragQueryFileW(drop, at, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, at, name.data(), static_cast<UINT>(name.size())));
        names.push_back(name);
      }
      DragFinish(drop);
      drops.push_back(names);
    }
    return drops;
  }

  HWND window_ = nullptr;
  ComRef<IDropTarget> target_;
};

const std::vector<std::wstring> kWideNames = {L"C:\\users\\plain.txt", L"C:\\users\\caf\u00e9.txt",
                                              L"C:\\users\\\u041e\u0442\u0447\u0451\u0442.txt",
                                              L"C:\\users\\\u6587\u66f8.txt",
                                              L"C:\\users\\emoji-\U0001F600.txt"};

TEST_F(DropTargetTest, FilesOfAnotherProgramBecomeOneDropOfTheWindowWithEveryName) {
  OtherApartment other(WideDropBlock(kWideNames));
  ComRef<IDataObject> data = other.Proxy();
  ASSERT_TRUE(data);
  const Answers answers = Drag(data.Get(), DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
  EXPECT_EQ(answers.enter, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(answers.over, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(answers.drop, static_cast<DWORD>(DROPEFFECT_COPY));
  const auto drops = Drops();
  ASSERT_EQ(drops.size(), 1U);
  EXPECT_EQ(drops[0], kWideNames);
}

// As OLE calls it for another program's drag: the target through a proxy, from
// outside its apartment, while the window's thread serves the calls.
TEST_F(DropTargetTest, TheTargetCalledThroughComAsAnotherProgramCallsItTakesTheFiles) {
  IStream* stream = nullptr;
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IDropTarget, target_.Get(), &stream), S_OK);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Answers answers{DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY};
  std::thread source([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      IDropTarget* proxy = nullptr;
      CoGetInterfaceAndReleaseStream(stream, IID_IDropTarget, reinterpret_cast<void**>(&proxy));
      auto data = ComRef<IDataObject>::Adopt(new FakeDataObject(WideDropBlock(kWideNames)));
      if (proxy != nullptr) {
        const POINTL point{5, 5};
        proxy->DragEnter(data.Get(), MK_LBUTTON, point, &answers.enter);
        proxy->DragOver(MK_LBUTTON, point, &answers.over);
        proxy->Drop(data.Get(), 0, point, &answers.drop);
        proxy->Release();
      }
    }
    CoUninitialize();
    SetEvent(done);
  });
  // The calls reach this apartment through its messages; the drop's own
  // message stays queued for Drops().
  while (MsgWaitForMultipleObjects(1, &done, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, WM_DROPFILES - 1, PM_REMOVE) ||
           PeekMessageW(&msg, nullptr, WM_DROPFILES + 1, 0xFFFFFFFF, PM_REMOVE))
      DispatchMessageW(&msg);
  }
  source.join();
  CloseHandle(done);
  EXPECT_EQ(answers.enter, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(answers.drop, static_cast<DWORD>(DROPEFFECT_COPY));
  const auto drops = Drops();
  ASSERT_EQ(drops.size(), 1U);
  EXPECT_EQ(drops[0], kWideNames);
}

// What the data object offers decides as the drag enters; a list is read only
// when dropped, so a broken one is refused then.
TEST_F(DropTargetTest, EverythingElseIsRefusedAndReachesNoWindow) {
  std::vector<BYTE> unterminated = WideDropBlock({L"C:\\a.txt"});
  unterminated.resize(unterminated.size() - 2 * sizeof(wchar_t));
  const struct {
    const char* what;
    std::vector<BYTE> block;
    bool fromAnotherProgram;
    DWORD offered;
    bool refusedAsItEnters;
  } cases[] = {
      {"a drag that started in the page", WideDropBlock(kWideNames), false, DROPEFFECT_COPY, true},
      {"text, no files", {}, true, DROPEFFECT_COPY, true},
      {"a source that offers no copy", WideDropBlock(kWideNames), true, DROPEFFECT_MOVE, true},
      {"a list without its end", unterminated, true, DROPEFFECT_COPY, false},
      {"an empty list", WideDropBlock({}), true, DROPEFFECT_COPY, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    OtherApartment other(row.block);
    ComRef<IDataObject> data;
    if (row.fromAnotherProgram) {
      data = other.Proxy();
    } else {
      data = ComRef<IDataObject>::Adopt(new FakeDataObject(row.block));
    }
    ASSERT_TRUE(data);
    const Answers answers = Drag(data.Get(), row.offered);
    if (row.refusedAsItEnters) {
      EXPECT_EQ(answers.enter, static_cast<DWORD>(DROPEFFECT_NONE));
      EXPECT_EQ(answers.over, static_cast<DWORD>(DROPEFFECT_NONE));
    }
    EXPECT_EQ(answers.drop, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_TRUE(Drops().empty());
  }
}

TEST(DropListTest, OnlyAListEndedWithinItsBlockIsWellFormed) {
  const std::vector<BYTE> good = WideDropBlock({L"C:\\a.txt", L"C:\\b.txt"});
  EXPECT_TRUE(IsWellFormedDropList(good.data(), good.size()));
  // One byte short of the list's last zero.
  EXPECT_FALSE(IsWellFormedDropList(good.data(), good.size() - 1));
  EXPECT_FALSE(IsWellFormedDropList(good.data(), sizeof(DROPFILES) - 1));
  EXPECT_FALSE(IsWellFormedDropList(nullptr, 0));
  // Names said to lie past the block's end.
  std::vector<BYTE> beyond = good;
  reinterpret_cast<DROPFILES*>(beyond.data())->pFiles = static_cast<DWORD>(beyond.size());
  EXPECT_FALSE(IsWellFormedDropList(beyond.data(), beyond.size()));
  // A single-byte list as older programs build it.
  std::vector<BYTE> narrow(sizeof(DROPFILES));
  reinterpret_cast<DROPFILES*>(narrow.data())->pFiles = sizeof(DROPFILES);
  for (char c : std::string("C:\\a.txt\0\0", 10)) narrow.push_back(static_cast<BYTE>(c));
  EXPECT_TRUE(IsWellFormedDropList(narrow.data(), narrow.size()));
}

}  // namespace
}  // namespace browser::webbrowser
