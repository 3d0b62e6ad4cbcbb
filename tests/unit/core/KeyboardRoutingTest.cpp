// Keyboard routing: which queued messages the browser takes, and which of those
// go on to its in-place object as accelerators.
#include <ostream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "support/ComReferences.h"

namespace {

// The browser's automation object: its in-place interface records what it is
// asked to translate, and the counts show that references are balanced.
class FakeAutomation final
    : public ostrel::test_support::CountedReferences<IDispatch, IOleInPlaceActiveObject> {
 public:
  explicit FakeAutomation(bool inPlace = true) : inPlace_(inPlace) {}

  // Keeps to COM's rules: the result is null on failure, and a success adds a reference that the
  // caller must release. The casts are needed because the two interfaces lie at different
  // addresses within the object; IUnknown goes by way of IDispatch so that its address is the same
  // each time.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    // Refused queries are counted as well.
    ++queries;
    *object = nullptr;
    if (iid == IID_IOleInPlaceActiveObject && inPlace_)
      *object = static_cast<IOleInPlaceActiveObject*>(this);
    else if (iid == IID_IUnknown || iid == IID_IDispatch)
      *object = static_cast<IDispatch*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT TranslateAccelerator(MSG* msg) override {
    // The message is copied, since the pointer need not stay valid after the call.
    translated.push_back(*msg);
    // S_FALSE means that the key was not translated. Routing still has to report the message as
    // handled, as the tests below expect.
    return S_FALSE;
  }
#ifdef _WIN32
  // The system's interfaces have more members than the handler uses; none of
  // them may be called.
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT GetWindow(HWND*) override { return E_NOTIMPL; }
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
  HRESULT OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
  HRESULT ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }
#endif

  int queries = 0;
  std::vector<MSG> translated;

 private:
  bool inPlace_;
};

class KeyboardRoutingTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    CreateMainWindow();
    Browser().application = [this] { return Lend(automation_); };
  }

  // Adds a reference before handing the object out, as a COM property does, so each read gives the
  // reader one reference to release.
  static IDispatch* Lend(FakeAutomation& object) {
    object.AddRef();
    return static_cast<IDispatch*>(&object);
  }

  HWND BrowserWindow() { return Form1->CppWebBrowser1->Handle(); }

  // A message as the loop hands it to the hooks; true when one handled it.
  static bool Route(MSG msg) { return Application->RunMessageHooks(msg); }

  // The last three fields are fixed because the tests compare only the window, the message and
  // wParam.
  MSG ToBrowser(UINT message, WPARAM wParam) {
    return MSG{BrowserWindow(), message, wParam, 0, 1234, {10, 20}};
  }

  // As a member of the fixture it outlives TearDown, where the application is finalized while
  // InPlaceActiveObject may still refer to it.
  FakeAutomation automation_;
};

TEST_F(KeyboardRoutingTest, AMessageForAnotherWindowIsLeftAloneWithoutAskingTheBrowser) {
  EXPECT_FALSE(Route(MSG{Form1->Handle(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}}));
  EXPECT_TRUE(vcl::fake::Dialogs().delivered.empty());
  // Zero reads of both properties show that the window is compared before the browser is asked
  // anything.
  EXPECT_EQ(Browser().busyReads, 0);
  EXPECT_EQ(Browser().applicationReads, 0);
  EXPECT_EQ(InPlaceActiveObject, nullptr);
}

TEST_F(KeyboardRoutingTest, WhileTheBrowserIsBusyItGetsTheKeyButNoAccelerator) {
  Browser().busy = true;
  // The message counts as handled because the browser's window received it; whether an accelerator
  // was tried makes no difference.
  EXPECT_TRUE(Route(ToBrowser(WM_KEYDOWN, 'C')));
  EXPECT_EQ(vcl::fake::Dialogs().delivered.size(), 1U);
  EXPECT_EQ(Browser().applicationReads, 0);
  EXPECT_EQ(InPlaceActiveObject, nullptr);
  EXPECT_TRUE(automation_.translated.empty());
}

TEST_F(KeyboardRoutingTest, AMessageInsideTheBrowserIsTakenToo) {
  // The handle is a made-up value that the fake treats as a window inside the browser. The
  // translated message must keep it and not name the browser's own window instead.
  const HWND page = reinterpret_cast<HWND>(0x7777);
  vcl::fake::Dialogs().insideWindows.push_back(page);
  EXPECT_TRUE(Route(MSG{page, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}}));
  ASSERT_EQ(automation_.translated.size(), 1U);
  EXPECT_EQ(automation_.translated[0].hwnd, page);
}

// Only wParam is compared, whatever the message: a character or a mouse message
// whose wParam happens to equal one of the five codes is held back as well
// (MK_CONTROL alone is 0x08, the code of Backspace).
TEST_F(KeyboardRoutingTest, TheFiveHeldBackCodesAreNeverTranslatedWhateverTheMessage) {
  const WPARAM heldBack[] = {VK_UP, VK_DOWN, VK_BACK, VK_LEFT, VK_RIGHT};
  const UINT kinds[] = {WM_KEYDOWN, WM_KEYUP, WM_CHAR};
  std::size_t routed = 0;
  for (const UINT kind : kinds) {
    for (const WPARAM code : heldBack) {
      EXPECT_TRUE(Route(ToBrowser(kind, code))) << "message " << kind << " wParam " << code;
      ++routed;
    }
  }
  // With the 3 × 5 messages above this makes 16, each delivered to the browser although none is
  // translated.
  EXPECT_TRUE(Route(ToBrowser(WM_LBUTTONDOWN, MK_CONTROL)));
  ++routed;
  EXPECT_TRUE(automation_.translated.empty());
  EXPECT_EQ(vcl::fake::Dialogs().delivered.size(), routed);
  EXPECT_EQ(InPlaceActiveObject, static_cast<IOleInPlaceActiveObject*>(&automation_))
      << "the lookup comes before the codes are compared";
}

TEST_F(KeyboardRoutingTest, OtherKeysAndMouseMessagesAreTranslatedOnceEach) {
  // The wheel message shows that wParam is compared as a whole: its low word is 8, the code of
  // Backspace, but with the 120 above it the value is 7864328, so it is translated.
  const MSG cases[] = {
      ToBrowser(WM_KEYDOWN, VK_TAB),
      ToBrowser(WM_KEYDOWN, VK_RETURN),
      ToBrowser(WM_KEYDOWN, VK_DELETE),
      ToBrowser(WM_KEYDOWN, 'C'),  // with Control held: the key's code is still 'C'
      ToBrowser(WM_KEYUP, 'C'),
      ToBrowser(WM_LBUTTONDOWN, MK_LBUTTON),
      ToBrowser(WM_MOUSEMOVE, 0),
      ToBrowser(WM_MOUSEWHEEL, (WPARAM{120} << 16) | MK_CONTROL),
  };
  for (const MSG& msg : cases) EXPECT_TRUE(Route(msg));
  // ASSERT, because the loop below indexes both lists with the same numbers.
  ASSERT_EQ(automation_.translated.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(automation_.translated[i].message, cases[i].message) << i;
    EXPECT_EQ(automation_.translated[i].wParam, cases[i].wParam) << i;
    EXPECT_EQ(automation_.translated[i].hwnd, cases[i].hwnd) << i;
  }
}

TEST_F(KeyboardRoutingTest, TheInPlaceObjectIsLookedUpOnceAndKeptWithOneReference) {
  for (int i = 0; i < 5; ++i) Route(ToBrowser(WM_KEYDOWN, VK_TAB));
  EXPECT_EQ(Browser().applicationReads, 1);
  EXPECT_EQ(automation_.queries, 1);
  EXPECT_EQ(automation_.translated.size(), 5U);
  // The count starts at 1, the property's read makes it 2 and the query for the in-place interface
  // 3; releasing the property's object leaves 2.
  EXPECT_EQ(automation_.references, 2U) << "the test's and the cache's; the property's released";
}

// The stages at which the lookup can break: reading the property, its value, and the query for the
// interface.
enum class LookupFailure { kReadThrows, kPropertyIsNull, kNoInPlaceInterface };

// The names also become parts of the test names, where googletest allows only letters, digits and
// underscores and wants each to be unique. The last return serves only a value outside the
// enumeration.
std::string NameOf(LookupFailure failure) {
  switch (failure) {
    case LookupFailure::kReadThrows:
      return "ReadThrows";
    case LookupFailure::kPropertyIsNull:
      return "PropertyIsNull";
    case LookupFailure::kNoInPlaceInterface:
      return "NoInPlaceInterface";
  }
  return "?";
}

void PrintTo(LookupFailure failure, std::ostream* out) { *out << NameOf(failure); }

class FailedLookupTest : public KeyboardRoutingTest,
                         public ::testing::WithParamInterface<LookupFailure> {
 protected:
  // The property fails as the parameter says; `without` is an object that has
  // no in-place interface.
  void BreakLookup(FakeAutomation& without) {
    switch (GetParam()) {
      case LookupFailure::kReadThrows:
        Browser().applicationError = "Property unavailable";
        break;
      case LookupFailure::kPropertyIsNull:
        Browser().application = [] { return nullptr; };
        break;
      case LookupFailure::kNoInPlaceInterface:
        Browser().application = [&without] { return Lend(without); };
        break;
    }
  }
};

TEST_P(FailedLookupTest, IsSilentTranslatesNothingAndIsTriedAgainOnTheNextMessage) {
  // The function installed by BreakLookup may refer to this local object, so no message may be
  // routed once the test's body has ended.
  FakeAutomation without(false);
  BreakLookup(without);

  // A failure is not remembered: three messages cause three reads, and each message still counts
  // as handled.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Route(ToBrowser(WM_KEYDOWN, VK_TAB)));
  EXPECT_EQ(Browser().applicationReads, 3);
  EXPECT_EQ(InPlaceActiveObject, nullptr);
  EXPECT_TRUE(ErrorBoxes().empty());
  EXPECT_TRUE(automation_.translated.empty());
  EXPECT_TRUE(without.translated.empty());
  EXPECT_EQ(without.references, 1U) << "every reference the property gave is released";
}

INSTANTIATE_TEST_SUITE_P(Lookup, FailedLookupTest,
                         ::testing::Values(LookupFailure::kReadThrows,
                                           LookupFailure::kPropertyIsNull,
                                           LookupFailure::kNoInPlaceInterface),
                         [](const auto& info) { return NameOf(info.param); });

TEST_F(KeyboardRoutingTest, WithoutTheBrowserComponentNothingIsHandled) {
  delete Form1->CppWebBrowser1;
  // Deleting leaves the form's pointer dangling, so it is cleared by hand for the hook to find no
  // browser.
  Form1->CppWebBrowser1 = nullptr;
  EXPECT_FALSE(Route(MSG{Form1->Handle(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}}));
  EXPECT_TRUE(vcl::fake::Dialogs().delivered.empty());
  EXPECT_TRUE(ErrorBoxes().empty());
}

}  // namespace
