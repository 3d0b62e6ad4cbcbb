// The peer around the system's real control. Under Wine the control has no
// HTML engine: it announces and fetches addresses but shows no page, so no
// document completes and the Document property stays empty.
#include "browser/webbrowser/WebBrowserPeer.h"

#include <exdisp.h>
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <string>
#include <vector>

#include "vcl/SysUtils.h"

namespace browser::webbrowser {
namespace {

struct RecordedEvents : BrowserEvents {
  std::vector<std::u16string> navigations;
  bool goOn = true;
  bool BeforeNavigate2(const std::u16string& url) override {
    navigations.push_back(url);
    return goOn;
  }
  void DocumentComplete(const std::u16string&) override {}
  void WindowClosing(bool) override {}
};

void Pump(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  }
}

RECT ClientRect(HWND window) {
  RECT area{};
  GetClientRect(window, &area);
  return area;
}

RECT ScreenRect(HWND window) {
  RECT area{};
  GetWindowRect(window, &area);
  return area;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The apartment is back as the peer found it when another model can be chosen.
bool OleReleased() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr == S_OK;
}

IWebBrowser2* ControlOf(WebBrowserPeer& peer) {
  IDispatch* application = peer.Application();
  IWebBrowser2* browser = nullptr;
  if (application != nullptr) {
    application->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
    application->Release();
  }
  return browser;
}

class WebBrowserPeerTest : public ::testing::Test {
 protected:
  // One parent for all: Wine takes seconds to destroy a top-level window.
  static void SetUpTestSuite() {
    parent_ = CreateWindowExA(0, "STATIC", "host test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                              640, 480, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  static void TearDownTestSuite() { DestroyWindow(parent_); }

  static inline HWND parent_ = nullptr;
  RecordedEvents events_;
};

TEST_F(WebBrowserPeerTest, TheControlFillsAContainerThatIsADirectChildOfTheParent) {
  ASSERT_NE(parent_, nullptr);
  WebBrowserPeer peer(events_, parent_);
  HWND host = peer.Handle();
  ASSERT_TRUE(IsWindow(host));
  EXPECT_EQ(GetAncestor(host, GA_PARENT), parent_);
  const LONG_PTR style = GetWindowLongPtrA(host, GWL_STYLE);
  for (LONG_PTR bit : {WS_CHILD, WS_VISIBLE, WS_CLIPCHILDREN, WS_CLIPSIBLINGS})
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  EXPECT_TRUE(SameRect(ClientRect(host), ClientRect(parent_)));

  HWND control = GetWindow(host, GW_CHILD);
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(SameRect(ScreenRect(control), ScreenRect(host)));
  // As the form does on each WM_SIZE: the container moves, the control follows.
  MoveWindow(host, 0, 0, 300, 200, TRUE);
  EXPECT_TRUE(SameRect(ScreenRect(control), ScreenRect(host)));
  EXPECT_EQ(ClientRect(host).right, 300);
}

TEST_F(WebBrowserPeerTest, HidingUncoversTheParentAndFocusGoesIntoTheControl) {
  WebBrowserPeer peer(events_, parent_);
  peer.SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(peer.Handle()));
  peer.SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(peer.Handle()));

  SetFocus(parent_);
  peer.Focus();
  EXPECT_TRUE(IsChild(peer.Handle(), GetFocus()));
  // Focus given to the container itself goes on into the control too.
  SetFocus(peer.Handle());
  EXPECT_TRUE(IsChild(peer.Handle(), GetFocus()));
}

TEST_F(WebBrowserPeerTest, PropertiesOfAnEmptyControl) {
  WebBrowserPeer peer(events_, parent_);
  EXPECT_FALSE(peer.Busy());
  EXPECT_EQ(peer.Document(), nullptr);
  // What keyboard routing asks the Application object for.
  IDispatch* application = peer.Application();
  ASSERT_NE(application, nullptr);
  IOleInPlaceActiveObject* active = nullptr;
  EXPECT_EQ(
      application->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active)),
      S_OK);
  if (active != nullptr) active->Release();
  application->Release();
  // No history to go back to: the control's failure is not the program's.
  EXPECT_NO_THROW(peer.GoBack());
  EXPECT_NO_THROW(peer.Stop());
}

TEST_F(WebBrowserPeerTest, NavigateAnnouncesTheAddressAndCancelKeepsItOut) {
  const std::u16string address = u"http://127.0.0.1:9/?nopopup";
  for (bool goOn : {true, false}) {
    RecordedEvents events;
    events.goOn = goOn;
    WebBrowserPeer peer(events, parent_);
    peer.Navigate(address);
    Pump(std::chrono::milliseconds(200));
    ASSERT_EQ(events.navigations.size(), 1u) << goOn;
    EXPECT_EQ(events.navigations[0], address);
    IWebBrowser2* control = ControlOf(peer);
    ASSERT_NE(control, nullptr);
    BSTR location = nullptr;
    control->get_LocationURL(&location);
    const std::u16string shown =
        location != nullptr ? reinterpret_cast<const char16_t*>(location) : u"";
    SysFreeString(location);
    control->Release();
    EXPECT_EQ(shown, goOn ? address : u"") << goOn;
  }
}

// A listener on a free loopback port, to see the control's request arrive.
class Listener {
 public:
  Listener() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(socket_, 1);
    int length = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() {
    closesocket(socket_);
    WSACleanup();
  }
  int Port() const { return port_; }
  bool Connected() {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket_, &ready);
    timeval now{0, 0};
    return select(0, &ready, nullptr, nullptr, &now) == 1;
  }

 private:
  SOCKET socket_;
  int port_ = 0;
};

TEST_F(WebBrowserPeerTest, NavigateFetchesTheAddress) {
  Listener listener;
  ASSERT_NE(listener.Port(), 0);
  WebBrowserPeer peer(events_, parent_);
  const std::string address = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/";
  peer.Navigate(std::u16string(address.begin(), address.end()));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!listener.Connected() && std::chrono::steady_clock::now() < end)
    Pump(std::chrono::milliseconds(20));
  EXPECT_TRUE(listener.Connected());
  peer.Stop();
}

TEST_F(WebBrowserPeerTest, GoingAwayRemovesTheContainerAndReleasesOle) {
  ASSERT_TRUE(OleReleased());
  HWND host = nullptr;
  {
    WebBrowserPeer peer(events_, parent_);
    host = peer.Handle();
    peer.Navigate(u"http://127.0.0.1:9/");
    EXPECT_FALSE(OleReleased());
  }
  EXPECT_FALSE(IsWindow(host));
  EXPECT_EQ(GetWindow(parent_, GW_CHILD), nullptr);
  EXPECT_TRUE(OleReleased());
}

TEST_F(WebBrowserPeerTest, AParentThatIsNoWindowIsAClearError) {
  HWND gone = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  EXPECT_THROW(WebBrowserPeer(events_, gone), Exception);
  EXPECT_TRUE(OleReleased());
}

}  // namespace
}  // namespace browser::webbrowser
