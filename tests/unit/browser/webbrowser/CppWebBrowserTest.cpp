// TCppWebBrowser on a real form of the Win32 window layer, over the system's
// control: where its window lies, and the control's events on the component's.
#include "browser/CppWebBrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/Forms.h"

namespace {

class BrowserForm : public TForm {
 public:
  BrowserForm() : TForm(nullptr) {
    Caption = "Ostrel";
    WindowClassName = "OstrelBrowserTestWindow";
    ClientWidth = 692;
    ClientHeight = 433;
  }
};

RECT ScreenRect(HWND window) {
  RECT area{};
  GetWindowRect(window, &area);
  return area;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Keeps dispatching until the time is up, even when the queue runs empty, so that messages posted
// later in the span are handled too. The short sleep keeps the wait from spinning.
void PumpFor(DWORD milliseconds) {
  const DWORD end = GetTickCount() + milliseconds;
  while (GetTickCount() < end) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  }
}

TEST(CppWebBrowserTest, LiesOverTheFormsClientAreaAndFollowsItsSize) {
  BrowserForm form;
  auto* browser = new TCppWebBrowser(&form);
  HWND window = browser->Handle();
  EXPECT_EQ(GetAncestor(window, GA_PARENT), form.Handle());
  RECT client{};
  GetClientRect(form.Handle(), &client);
  // GetClientRect answers with its origin at 0,0, while GetWindowRect uses screen coordinates. The
  // count of 2 maps both corners of the RECT as two points, so the two can be compared.
  MapWindowPoints(form.Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_TRUE(SameRect(ScreenRect(window), client));

  // 500 by 300 is the outer size, and SWP_NOMOVE makes the zeros before it count for nothing. The
  // client area is smaller by the frame, so it is read again below instead of being worked out.
  SetWindowPos(form.Handle(), nullptr, 0, 0, 500, 300, SWP_NOZORDER | SWP_NOMOVE);
  PumpFor(50);
  GetClientRect(form.Handle(), &client);
  MapWindowPoints(form.Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_TRUE(SameRect(ScreenRect(window), client));
  HWND control = GetWindow(window, GW_CHILD);
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(SameRect(ScreenRect(control), client));

  browser->Hide();
  EXPECT_FALSE(IsWindowVisible(window));
  browser->Show();
  EXPECT_TRUE(IsWindow(window));
}

TEST(CppWebBrowserTest, TheControlsNavigationsReachTheComponentsEvent) {
  BrowserForm form;
  auto* browser = new TCppWebBrowser(&form);
  std::vector<std::u16string> seen;
  browser->OnBeforeNavigate2 = [&](TObject* sender, IDispatch*, const OleVariant& url,
                                   const OleVariant&, const OleVariant&, const OleVariant&,
                                   const OleVariant&, bool&) {
    EXPECT_EQ(sender, browser);
    seen.push_back(url.Text());
  };
  browser->Navigate(u"http://127.0.0.1:9/?nopopup");
  PumpFor(100);
  // Comparing the whole list also catches an event raised twice. BeforeNavigate2 comes ahead of
  // the request, so no server has to answer at that address.
  EXPECT_EQ(seen, std::vector<std::u16string>{u"http://127.0.0.1:9/?nopopup"});
}

}  // namespace
