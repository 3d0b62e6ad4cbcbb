// Page presentation: every completed document turns the top-level page's body
// scroll bars off, and any link of the chain that is missing ends it silently.
#include <ostream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "support/ComReferences.h"
#include "win/Mshtml.h"

namespace {

// A body: the BODY element answers IHTMLBodyElement, a FRAMESET does not.
class FakeBody final
    : public ostrel::test_support::CountedReferences<IHTMLElement, IHTMLBodyElement> {
 public:
  // Follows the COM rules the window relies on: the result is null on refusal, and success hands
  // out a counted reference. IUnknown and IDispatch are both answered through the IHTMLElement
  // base, because the object has two interface bases and its identity pointer has to be the same
  // each time.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    // With the flag off, the request falls through to E_NOINTERFACE, as for a FRAMESET.
    if (iid == IID_IHTMLBodyElement && isBodyElement)
      *object = static_cast<IHTMLBodyElement*>(this);
    else if (iid == IID_IUnknown || iid == IID_IDispatch)
      *object = static_cast<IHTMLElement*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT put_scroll(BSTR value) override {
    // A null BSTR is recorded as an empty string, since building a string from null is undefined.
    // The value is recorded before the result is returned, so a failing call still counts as an
    // attempt.
    scrolls.push_back(value != nullptr ? std::u16string(value) : std::u16string());
    return putScrollResult;
  }

  bool isBodyElement = true;
  HRESULT putScrollResult = S_OK;
  std::vector<std::u16string> scrolls;
};

// The Document property's object; it answers IHTMLDocument2 when it is HTML.
class FakeDocument final : public ostrel::test_support::CountedReferences<IHTMLDocument2> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    // IUnknown and IDispatch are answered in either case. With isHtml off just the IHTMLDocument2
    // request is refused, so the document can be read but the chain ends at the next step.
    if (iid != IID_IUnknown && iid != IID_IDispatch && !(isHtml && iid == IID_IHTMLDocument2))
      return E_NOINTERFACE;
    *object = static_cast<IHTMLDocument2*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT get_body(IHTMLElement** result) override {
    ++bodyReads;
    *result = nullptr;
    // A failure leaves the result null. That differs from a null body further down, which is
    // reported as S_OK with nothing in it; the caller has to check both.
    if (FAILED(bodyResult)) return bodyResult;
    if (body != nullptr) {
      // The caller receives a reference of its own and has to release it; the tests check this
      // through the count.
      body->AddRef();
      *result = body;
    }
    return S_OK;
  }

  bool isHtml = true;
  HRESULT bodyResult = S_OK;
  // Not owned: the fixture points it at its own member.
  FakeBody* body = nullptr;
  int bodyReads = 0;
};

class PagePresentationTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    CreateMainWindow();
    document_.body = &body_;
    // Reading the property hands over one reference, so a window that forgot to release it would
    // leave the document's count above one.
    Browser().document = [this] {
      document_.AddRef();
      return static_cast<IDispatch*>(&document_);
    };
  }

  void CompleteDocument() {
    Form1->CppWebBrowser1->RaiseDocumentComplete(u"http://127.0.0.1:1200/demo/tall");
  }

  FakeDocument document_;
  FakeBody body_;
};

TEST_F(PagePresentationTest, TurnsTheBodyScrollBarsOffOncePerCompletedDocument) {
  CompleteDocument();
  EXPECT_EQ(body_.scrolls, std::vector<std::u16string>{u"no"});
  CompleteDocument();
  // The same document completing again is written again; nothing remembers that its bars are
  // already off.
  EXPECT_EQ(body_.scrolls.size(), 2U);
  EXPECT_EQ(Browser().documentReads, 2);
  EXPECT_EQ(document_.references, 1U);
  EXPECT_EQ(body_.references, 1U);
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(PagePresentationTest, AFailedReadOfTheDocumentGoesToTheErrorReport) {
  Browser().documentError = "The document cannot be read";
  CompleteDocument();
  ASSERT_EQ(ErrorBoxes().size(), 1U);
  EXPECT_EQ(ErrorBoxes()[0].title, "Ostrel");
  EXPECT_EQ(ErrorBoxes()[0].text, "The document cannot be read.");
  EXPECT_TRUE(body_.scrolls.empty());
}

// One way to break the chain. The arrange step is a plain function pointer, so the lambdas in the
// table cannot capture and get the fakes as arguments.
struct ChainStop {
  const char* name;
  void (*arrange)(FakeDocument&, FakeBody&, browser::fake::BrowserRecord&);
  // put_scroll was reached (and failed) rather than skipped.
  bool scrollAttempted = false;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const ChainStop& stop, std::ostream* out) { *out << stop.name; }

class ChainStopTest : public PagePresentationTest,
                      public ::testing::WithParamInterface<ChainStop> {};

TEST_P(ChainStopTest, EndsSilentlyWithEveryReferenceReleased) {
  const ChainStop& stop = GetParam();
  // The break has to be in place before the document completes, because the chain runs during that
  // event.
  stop.arrange(document_, body_, Browser());
  CompleteDocument();
  EXPECT_TRUE(ErrorBoxes().empty());
  EXPECT_EQ(Browser().documentReads, 1);
  // PutScrollFails is the one case that expects an entry here; the others have to stop before the
  // call.
  EXPECT_EQ(body_.scrolls.size(), stop.scrollAttempted ? 1U : 0U);
  EXPECT_EQ(document_.references, 1U);
  EXPECT_EQ(body_.references, 1U);
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Chain, ChainStopTest,
    ::testing::Values(
        ChainStop{"NoDocument",
                  [](FakeDocument&, FakeBody&, browser::fake::BrowserRecord& browser) {
                    browser.document = [] { return nullptr; };
                  }},
        ChainStop{"NotAnHtmlDocument",
                  [](FakeDocument& document, FakeBody&, browser::fake::BrowserRecord&) {
                    document.isHtml = false;
                  }},
        ChainStop{"BodyReadFails",
                  [](FakeDocument& document, FakeBody&, browser::fake::BrowserRecord&) {
                    document.bodyResult = E_FAIL;
                  }},
        ChainStop{"NoBody", [](FakeDocument& document, FakeBody&,
                               browser::fake::BrowserRecord&) { document.body = nullptr; }},
        ChainStop{"FramesetIsNoBodyElement",
                  [](FakeDocument&, FakeBody& body, browser::fake::BrowserRecord&) {
                    body.isBodyElement = false;
                  }},
        ChainStop{"PutScrollFails",
                  [](FakeDocument&, FakeBody& body, browser::fake::BrowserRecord&) {
                    body.putScrollResult = E_FAIL;
                  },
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
