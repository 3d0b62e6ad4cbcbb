// The form's window on Win32: its frame, place and size, the layout of its
// child windows, its states, and the form's events from its messages.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Win32Test.h"
#include "resources/Resources.h"
#include "vcl/Backend.h"
#include "vcl/win32/Icon.h"

namespace vcl::win32::test {
namespace {

// GetClientRect puts left and top at zero, so right and bottom are the width and height.
RECT ClientRect(HWND window) {
  RECT rect;
  ::GetClientRect(window, &rect);
  return rect;
}

// A child's rectangle in its parent's client coordinates.
RECT RectInParent(HWND child) {
  // GetWindowRect answers in screen coordinates; the mapping from the screen (null) to the parent
  // treats the rectangle as its two corner points.
  RECT rect;
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// STATIC is a class of the system's, so nothing has to be registered. The child is destroyed along
// with its parent window.
HWND MakeChild(HWND parent, int x, int y, int width, int height) {
  return ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                           nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

// A windowed control over a plain child window, as the browser's container is.
class ChildControl : public TWinControl {
 public:
  // The form serves as the control's owner and its window as the parent, so the form's handle is
  // needed during construction.
  explicit ChildControl(TForm& form)
      : TWinControl(&form), window_(MakeChild(form.Handle(), 0, 0, 10, 10)) {}
  HWND Handle() override { return window_; }
  void SetFocus() override { ::SetFocus(window_); }

 private:
  HWND window_;
};

TEST(FormWindowTest, HasASingleBorderWithCaptionMenuAndBothBoxes) {
  RecordingForm form;
  const LONG_PTR style = ::GetWindowLongPtrA(form.Handle(), GWL_STYLE);
  // Compared with the whole mask, since WS_CAPTION consists of two bits, WS_BORDER and
  // WS_DLGFRAME, and a mere non-zero test would pass with one of them.
  for (const LONG_PTR wanted :
       {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_CLIPCHILDREN})
    EXPECT_EQ(style & wanted, wanted) << std::hex << wanted;
  EXPECT_EQ(style & WS_THICKFRAME, 0) << "the border must not resize";
  EXPECT_EQ(style & WS_CHILD, 0);
  EXPECT_EQ(::GetParent(form.Handle()), nullptr);
}

TEST(FormWindowTest, AnotherCopyFindsItByClassAndCaption) {
  RecordingForm form;
  char className[64] = {};
  ::GetClassNameA(form.Handle(), className, sizeof className);
  EXPECT_STREQ(className, "OstrelVclTestWindow");
  char caption[64] = {};
  ::GetWindowTextA(form.Handle(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Ostrel");
  // FindWindow looks only at top-level windows and needs both strings to match exactly, as a
  // second copy of the program would search for the first.
  EXPECT_EQ(::FindWindowA("OstrelVclTestWindow", "Ostrel"), form.Handle());
}

TEST(FormWindowTest, HasTheDesignClientSizeCentredOnTheDesktop) {
  RecordingForm form;
  HWND window = form.Handle();
  const RECT client = ClientRect(window);
  EXPECT_EQ(client.right - client.left, 692);
  EXPECT_EQ(client.bottom - client.top, 433);
  RECT outer;
  ::GetWindowRect(window, &outer);
  const int screenWidth = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // The two margins may differ by one pixel, as an odd remainder cannot be halved: a 697 pixel
  // window on a 1024 pixel screen leaves 327, which is 163 and 164.
  EXPECT_LE(std::abs((outer.left - 0) - (screenWidth - outer.right)), 1);
  EXPECT_LE(std::abs((outer.top - 0) - (screenHeight - outer.bottom)), 1);
}

TEST(FormWindowTest, EachResizeLaysTheDirectChildrenOverTheWholeClientArea) {
  RecordingForm form;
  HWND window = form.Handle();
  HWND first = MakeChild(window, 5, 5, 20, 20);
  HWND second = MakeChild(window, 40, 40, 10, 10);
  HWND grandchild = MakeChild(first, 2, 3, 4, 5);
  form.Peer().Show();
  int resizes = 0;
  // Attached after the showing, so the count below covers the three resizes of the loop alone.
  form.OnResize = [&](TObject*) { ++resizes; };
  struct Size {
    int width, height;
  };
  // Each size differs from the one before it, because setting an unchanged size sends no WM_SIZE.
  // These are outer sizes; the children are compared with the client area read back afterwards,
  // which is smaller by the frame.
  for (const Size size : {Size{400, 300}, Size{801, 517}, Size{120, 90}}) {
    ::SetWindowPos(window, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
    const RECT client = ClientRect(window);
    for (HWND child : {first, second}) {
      const RECT placed = RectInParent(child);
      EXPECT_EQ(placed.left, 0);
      EXPECT_EQ(placed.top, 0);
      EXPECT_EQ(placed.right, client.right) << size.width;
      EXPECT_EQ(placed.bottom, client.bottom) << size.height;
    }
    // Only the form's own children: what lies inside them is theirs to place.
    const RECT inner = RectInParent(grandchild);
    EXPECT_EQ(inner.left, 2);
    // The grandchild was placed at y = 3 with height 5, so its bottom stays at 8 however large its
    // parent becomes.
    EXPECT_EQ(inner.bottom, 8);
  }
  // No pumping is needed, as SetWindowPos sends its size message before it returns.
  EXPECT_EQ(resizes, 3);
  ::ShowWindow(window, SW_MAXIMIZE);
  const RECT client = ClientRect(window);
  const RECT placed = RectInParent(first);
  EXPECT_EQ(placed.right, client.right);
  EXPECT_EQ(placed.bottom, client.bottom);
}

TEST(FormWindowTest, StatesFollowTheRequestsAndSetBeforeShowingDecideTheFirstShowing) {
  RecordingForm form;
  form.SetWindowState(wsMaximized);
  // Asking for the handle and setting a state must not show the window; the state waits for Show.
  EXPECT_FALSE(::IsWindowVisible(form.Handle()));
  form.Peer().Show();
  EXPECT_TRUE(::IsZoomed(form.Handle()));
  EXPECT_EQ(form.WindowState(), wsMaximized);
  form.SetWindowState(wsMinimized);
  EXPECT_TRUE(::IsIconic(form.Handle()));
  EXPECT_EQ(form.WindowState(), wsMinimized);
  form.SetWindowState(wsNormal);
  EXPECT_EQ(form.WindowState(), wsNormal);
}

TEST(FormWindowTest, FirstShowingRaisesResizeAndActivateOnceAndFocusesTheActiveControl) {
  RecordingForm form;
  auto* control = new ChildControl(form);
  form.ActiveControl = control;
  int resizes = 0;
  int activations = 0;
  form.OnResize = [&](TObject*) { ++resizes; };
  form.OnActivate = [&](TObject*) { ++activations; };
  form.Peer().Show();
  form.Peer().FocusControl(*control);
  PumpFor(50);
  // The number of resizes on showing is left open beyond the first, while activation must come
  // exactly once.
  EXPECT_GE(resizes, 1);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(::GetFocus(), control->Handle());
  // The focus that comes back to the form goes on to its active control, or to
  // the control that had it when another window took over.
  ::SetFocus(form.Handle());
  EXPECT_EQ(::GetFocus(), control->Handle());
  // This window is not the form's ActiveControl, so its return to focus below can only come from
  // the form remembering it.
  HWND other = MakeChild(form.Handle(), 0, 0, 10, 10);
  ::SetFocus(other);
  RecordingForm elsewhere;
  elsewhere.Peer().Show();
  ::SetActiveWindow(elsewhere.Handle());
  // The focus must really have left, or the check after reactivation would pass without anything
  // having been restored.
  ASSERT_NE(::GetFocus(), other);
  ::SetActiveWindow(form.Handle());
  EXPECT_EQ(::GetFocus(), other);
  // Minimizing and restoring activates the window again, as did the return from the other form,
  // yet OnActivate stays at its single call.
  form.SetWindowState(wsMinimized);
  form.Peer().Restore();
  PumpFor(50);
  EXPECT_EQ(activations, 1);
}

// The resize rule of the launcher's main window: a normal window is maximized.
void KeepMaximized(TForm& form) {
  // Maximizing from inside the handler resizes the window again. The nested call finds the state
  // no longer wsNormal and does nothing, which ends the recursion.
  form.OnResize = [&form](TObject*) {
    if (form.WindowState() == wsNormal) form.SetWindowState(wsMaximized);
  };
}

TEST(FormWindowTest, PostedRestoreReachesDispatchOnceAndTheResizeRuleMaximizesAgain) {
  RecordingForm form;
  KeepMaximized(form);
  form.Peer().Show();
  // The form was never asked to be maximized: the resize raised by its first showing made the rule
  // do it.
  ASSERT_TRUE(::IsZoomed(form.Handle()));

  // Minimized: the restore brings it back as it was, maximized.
  form.SetWindowState(wsMinimized);
  ASSERT_TRUE(::IsIconic(form.Handle()));
  ::PostMessageA(form.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  // The posted restore is still waiting in the queue here, so clearing drops only what minimizing
  // had recorded and the count below starts from zero.
  form.seen.clear();
  PumpFor(100);
  EXPECT_EQ(form.Count(WM_SYSCOMMAND), 1);
  EXPECT_FALSE(::IsIconic(form.Handle()));
  EXPECT_TRUE(::IsZoomed(form.Handle()));

  // Maximized: the restore makes it normal, and the rule maximizes it again.
  form.seen.clear();
  ::PostMessageA(form.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  PumpFor(100);
  EXPECT_EQ(form.Count(WM_SYSCOMMAND), 1);
  // The end state equals the starting one, so the count of WM_SYSCOMMAND above is what shows that
  // the restore arrived.
  EXPECT_TRUE(::IsZoomed(form.Handle()));
}

TEST(FormWindowTest, CloseRequestsRaiseOnCloseOnceAndLeaveTheWindowToTheForm) {
  struct Case {
    const char* name;
    UINT msg;
    WPARAM wParam;
  };
  // The default handling of SC_CLOSE sends WM_CLOSE in turn, so a form that raised OnClose for
  // both messages would count 2 in the second case.
  for (const Case& c : {Case{"WM_CLOSE", WM_CLOSE, 0}, Case{"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE}}) {
    RecordingForm form;
    int closes = 0;
    form.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    form.Peer().Show();
    ::PostMessageA(form.Handle(), c.msg, c.wParam, 0);
    PumpFor(100);
    EXPECT_EQ(closes, 1) << c.name;
    // OnClose only reports the request; the window lives until the form is destroyed at the end of
    // this pass.
    EXPECT_TRUE(::IsWindow(form.Handle())) << c.name;
  }
}

TEST(FormWindowTest, DestroyingTheFormDestroysItsWindow) {
  auto* form = new RecordingForm();
  // Kept apart from the form, because the handle can no longer be asked for after the delete.
  HWND window = form->Handle();
  ASSERT_TRUE(::IsWindow(window));
  delete form;
  EXPECT_FALSE(::IsWindow(window));
}

TEST(FormWindowTest, IconsComeFromThePngImages) {
  struct Case {
    TResourceBytes png;
    int size;
  };
  for (const Case& c : {Case{ostrel::resources::WindowIcon(), 32},
                        Case{ostrel::resources::ApplicationIcon(), 48}}) {
    HICON icon = IconFromPng(c.png);
    ASSERT_NE(icon, nullptr) << c.size;
    // GetIconInfo hands out fresh copies of the colour and mask bitmaps, which the caller has to
    // delete besides the icon itself.
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP colour{};
    ::GetObjectA(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, c.size);
    EXPECT_EQ(colour.bmHeight, c.size);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
  }
  const unsigned char notPng[] = "GIF89a not a png at all, but long enough";
  // Bytes that are not a PNG give a null icon, as does the empty image below, so a caller has to
  // expect null.
  EXPECT_EQ(IconFromPng({notPng, sizeof notPng}), nullptr);
  EXPECT_EQ(IconFromPng({}), nullptr);

  RecordingForm form;
  form.Icon = ostrel::resources::WindowIcon();
  vcl::backend::SetApplicationIcon(ostrel::resources::ApplicationIcon());
  HWND window = form.Handle();
  // The small icon need only exist, whereas the big one must be the very handle that
  // ApplicationIcon returns.
  EXPECT_NE(::SendMessageA(window, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageA(window, WM_GETICON, ICON_BIG, 0)),
            ApplicationIcon());
}

}  // namespace
}  // namespace vcl::win32::test
