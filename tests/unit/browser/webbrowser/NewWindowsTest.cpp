// Requests for new windows as the control makes them: NewWindow3 through the
// event sink, answered by the backend's windows. Under Wine the windows host
// the real control, which shows no page but answers as COM.
#include "browser/webbrowser/NewWindows.h"

#include <exdisp.h>
#include <exdispid.h>
#include <gtest/gtest.h>
#include <oleauto.h>
#include <shobjidl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "browser/webbrowser/PopupWindow.h"
#include "browser/webbrowser/WebBrowserPeer.h"

namespace browser::webbrowser {
namespace {

const unsigned long kClick = static_cast<unsigned long>(NWMF_USERINITED) | NWMF_FIRST;

struct NoEvents : BrowserEvents {
  bool BeforeNavigate2(const std::u16string&) override { return true; }
  void DocumentComplete(const std::u16string&) override {}
  void WindowClosing(bool) override {}
};

// The arguments of NewWindow3 as the control passes them, last first.
struct NewWindow3Call {
  IDispatch* window = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  BSTR context = SysAllocString(L"http://127.0.0.1:1200/?nopopup");
  BSTR url;
  VARIANT args[5]{};
  DISPPARAMS params{args, nullptr, 5, 0};

  NewWindow3Call(const wchar_t* address, unsigned long flags) : url(SysAllocString(address)) {
    V_VT(&args[4]) = VT_BYREF | VT_DISPATCH;
    V_DISPATCHREF(&args[4]) = &window;
    V_VT(&args[3]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&args[3]) = &cancel;
    V_VT(&args[2]) = VT_I4;
    V_I4(&args[2]) = static_cast<LONG>(flags);
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = context;
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = url;
  }
  ~NewWindow3Call() {
    if (window != nullptr) window->Release();
    SysFreeString(context);
    SysFreeString(url);
  }
  void Deliver(EventSink& sink) {
    VARIANT result;
    VariantInit(&result);
    sink.Invoke(DISPID_NEWWINDOW3, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                nullptr, nullptr);
  }
};

IUnknown* Identity(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (object != nullptr) object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  if (identity != nullptr) identity->Release();  // still held by `object`
  return identity;
}

void Pump(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
}

class NewWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    OleInitialize(nullptr);
    opener_ = CreateWindowExA(0, "STATIC", "opener", WS_OVERLAPPEDWINDOW, 10, 10, 320, 240, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  static void TearDownTestSuite() {
    DestroyWindow(opener_);
    OleUninitialize();
  }
  ~NewWindowsTest() override { sink_->Release(); }

  static inline HWND opener_ = nullptr;
  std::vector<std::u16string> announced_;
  std::vector<std::u16string> outside_;
  bool goOn_ = true;
  NoEvents events_;
  NewWindows windows_{opener_,
                      [this](const std::u16string& url) {
                        announced_.push_back(url);
                        return goOn_;
                      },
                      [this](const std::u16string& url) { outside_.push_back(url); }};
  EventSink* sink_ = new EventSink(events_, &windows_);
};

TEST_F(NewWindowsTest, EachAddressOpensInItsPlace) {
  struct Case {
    const wchar_t* url;
    std::size_t windows;  // of the launcher, after the request
    bool outside;         // to the desktop's browser
  };
  const Case cases[] = {
      {L"http://127.0.0.1:1200/demo/popup.html", 1, false},
      {L"http://www.example.com/a?b=c", 1, true},
      {L"HTTPS://www.example.com/", 1, true},
      {L"file:///C:/Windows/win.ini", 1, false},
      {L"data:text/html,<b>x</b>", 1, false},
      {L"javascript:alert(1)", 1, false},
      {L"about:srcdoc", 1, false},
      {L"callto:+4930123456", 1, false},
      {L"about:blank", 2, false},  // a window a script writes into
  };
  for (const Case& c : cases) {
    // Each its own act of the user.
    NewWindow3Call call(c.url, kClick);
    outside_.clear();
    call.Deliver(*sink_);
    EXPECT_EQ(windows_.Count(), c.windows) << static_cast<const void*>(c.url);
    const bool opened = windows_.Count() == c.windows && call.window != nullptr;
    EXPECT_EQ(call.cancel, opened ? VARIANT_FALSE : VARIANT_TRUE);
    if (c.outside) {
      ASSERT_EQ(outside_.size(), 1u);
      EXPECT_EQ(outside_[0], reinterpret_cast<const char16_t*>(c.url));
    } else {
      EXPECT_TRUE(outside_.empty());
    }
  }
  // Only the outside addresses were the policy's to judge here; the windows'
  // own navigations are theirs.
  EXPECT_EQ(announced_.size(), 2u);
}

TEST_F(NewWindowsTest, TheWindowHandedBackIsTheNewControl) {
  NewWindow3Call call(L"http://127.0.0.1:1200/", kClick);
  call.Deliver(*sink_);
  ASSERT_EQ(windows_.Count(), 1u);
  ASSERT_NE(call.window, nullptr);
  IDispatch* application = windows_.Application(0);
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(Identity(call.window), Identity(application));
  application->Release();
  // A top-level window of its own, shown, titled with the address until the
  // page has a title of its own.
  HWND window = windows_.Window(0);
  EXPECT_EQ(GetAncestor(window, GA_ROOT), window);
  EXPECT_TRUE(IsWindowVisible(window));
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"http://127.0.0.1:1200/");

  // Its own navigations pass the same policy: a local-file link is refused
  // there when the program says so.
  IWebBrowser2* control = nullptr;
  ASSERT_EQ(call.window->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&control)),
            S_OK);
  goOn_ = false;
  BSTR link = SysAllocString(L"http://files.localhost/C:/Users/Public/a%20b.txt");
  VARIANT absent;
  VariantInit(&absent);
  control->Navigate(link, &absent, &absent, &absent, &absent);
  SysFreeString(link);
  control->Release();
  Pump(std::chrono::milliseconds(200));
  ASSERT_FALSE(announced_.empty());
  EXPECT_EQ(announced_.back(), u"http://files.localhost/C:/Users/Public/a%20b.txt");

  // Keys for the window pass its control's accelerators on their way, and
  // reach their window when the control does not take them.
  static int keys = 0;
  WNDCLASSA counting{};
  counting.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_KEYDOWN) ++keys;
    return DefWindowProcA(w, m, wp, lp);
  };
  counting.hInstance = GetModuleHandleA(nullptr);
  counting.lpszClassName = "OstrelKeyCounter";
  RegisterClassA(&counting);
  HWND child = CreateWindowExA(0, "OstrelKeyCounter", "", WS_CHILD, 0, 0, 10, 10, window, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  keys = 0;
  PostMessageW(child, WM_KEYDOWN, 'A', 0);
  Pump(std::chrono::milliseconds(20));
  EXPECT_EQ(keys, 1);

  // The page's close (WindowClosing) posts the window's close: it goes alone.
  PostMessageW(window, WM_CLOSE, 0, 0);
  Pump(std::chrono::milliseconds(50));
  EXPECT_EQ(windows_.Count(), 0u);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(NewWindowsTest, NothingOpensWithoutTheUserAndABurstOpensOne) {
  for (const wchar_t* url : {L"http://127.0.0.1:1200/", L"http://www.example.com/"}) {
    for (unsigned long flags : {0ul, static_cast<unsigned long>(NWMF_FIRST),
                                static_cast<unsigned long>(NWMF_UNLOADING)}) {
      NewWindow3Call call(url, flags);
      call.Deliver(*sink_);
      EXPECT_EQ(call.cancel, VARIANT_TRUE);
      EXPECT_EQ(call.window, nullptr);
    }
  }
  EXPECT_EQ(windows_.Count(), 0u);
  EXPECT_TRUE(outside_.empty());

  // One click, a script that opens four windows: the first is the click's.
  for (unsigned long flags :
       {kClick, static_cast<unsigned long>(NWMF_USERINITED),
        static_cast<unsigned long>(NWMF_USERINITED), static_cast<unsigned long>(NWMF_USERINITED)}) {
    NewWindow3Call call(L"http://127.0.0.1:1200/", flags);
    call.Deliver(*sink_);
  }
  EXPECT_EQ(windows_.Count(), 1u);
  // The same click's window for another site is one too many as well.
  NewWindow3Call outside(L"http://www.example.com/", NWMF_USERINITED);
  outside.Deliver(*sink_);
  EXPECT_TRUE(outside_.empty());
  EXPECT_EQ(outside.cancel, VARIANT_TRUE);
}

TEST_F(NewWindowsTest, TheEnginesErrorPageInAWindowIsNotTheProgramsToAnswer) {
  EXPECT_TRUE(windows_.AnnounceFromWindow(u"res://ieframe.dll/dnserror.htm#http://x/"));
  EXPECT_TRUE(announced_.empty());
  goOn_ = false;
  EXPECT_FALSE(windows_.AnnounceFromWindow(u"callto:+4930123456"));
  EXPECT_EQ(announced_.size(), 1u);
}

// What the page asks of its window: its title in any script, and a size and
// place that keep the window whole on its screen.
TEST_F(NewWindowsTest, TheWindowTakesThePagesTitleAndPlaceWithinTheScreen) {
  PopupWindow popup(windows_, u"");
  HWND window = popup.Handle();
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"about:blank");
  popup.TitleChange(u"Отчёт 文書 emoji-😀");
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Отчёт 文書 emoji-😀");
  popup.TitleChange(u"");  // no title yet: the last one stays
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Отчёт 文書 emoji-😀");

  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT work = monitor.rcWork;
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 800);  // the view's default
  EXPECT_EQ(client.bottom, 600);

  using Placement = WindowEvents::Placement;
  popup.WindowSet(Placement::kWidth, 420);
  popup.WindowSet(Placement::kHeight, 300);
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 420);
  EXPECT_EQ(client.bottom, 300);
  popup.WindowSet(Placement::kLeft, 30);
  popup.WindowSet(Placement::kTop, 40);
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, std::max<LONG>(30, work.left));
  EXPECT_EQ(outer.top, std::max<LONG>(40, work.top));

  // Beyond the screen, or next to nothing: the nearest that can be seen.
  popup.WindowSet(Placement::kWidth, 100000);
  popup.WindowSet(Placement::kHeight, -5);
  popup.WindowSet(Placement::kLeft, -5000);
  popup.WindowSet(Placement::kTop, 100000);
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.right - outer.left, work.right - work.left);
  EXPECT_EQ(outer.bottom - outer.top, 100);
  EXPECT_EQ(outer.left, work.left);
  EXPECT_EQ(outer.bottom, work.bottom);
}

// The program answers a local-file link by stopping the control; asked for a
// window's navigation, that stop is the window's navigation's, and the main
// control goes on as it was.
TEST(NewWindowsOfAPeerTest, AStopAskedForAWindowsNavigationRefusesIt) {
  struct StoppingEvents : BrowserEvents {
    WebBrowserPeer* peer = nullptr;
    bool BeforeNavigate2(const std::u16string&) override {
      peer->Stop();
      return true;
    }
    void DocumentComplete(const std::u16string&) override {}
    void WindowClosing(bool) override {}
  } events;
  HWND parent = CreateWindowExA(0, "STATIC", "peer", WS_OVERLAPPEDWINDOW, 10, 10, 320, 240, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  {
    WebBrowserPeer peer(events, parent);
    events.peer = &peer;
    ASSERT_NE(peer.OpenedWindows(), nullptr);
    EXPECT_FALSE(peer.OpenedWindows()->AnnounceFromWindow(u"http://files.localhost/C:/a.txt"));
    events.peer = nullptr;
  }
  DestroyWindow(parent);
}

}  // namespace
}  // namespace browser::webbrowser
