/*
 * Calls EventSink::Invoke with hand-built argument arrays, as the browser control would, and
 * checks both what reaches the handlers and what comes back. A call runs from a test through the
 * Invoke helper into the sink, which turns the variants into plain values for RecordedEvents or
 * RecordedWindow. Answers return through by-reference arguments, such as the cancel flag and the
 * new window's pointer, since the HRESULT is S_OK even for malformed calls and failing handlers.
 * The sink is counted by reference and works on handlers the tests own, so they have to outlive
 * its use or be cut off with Detach.
 */
#include "browser/webbrowser/EventSink.h"

#include <exdisp.h>
#include <exdispid.h>
#include <gtest/gtest.h>
#include <oleauto.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace browser::webbrowser {
namespace {

struct RecordedEvents : BrowserEvents {
  std::vector<std::u16string> navigations;
  std::vector<std::u16string> completions;
  std::vector<bool> closings;
  bool goOn = true;
  bool fail = false;

  bool BeforeNavigate2(const std::u16string& url) override {
    // Throws before recording, so a failed call leaves no entry in navigations.
    if (fail) throw std::runtime_error("handler failed");
    navigations.push_back(url);
    // True lets the navigation go on. The sink has to turn this round for the control, whose flag
    // says cancel: false here becomes VARIANT_TRUE there.
    return goOn;
  }
  void DocumentComplete(const std::u16string& url) override { completions.push_back(url); }
  void WindowClosing(bool isChildWindow) override { closings.push_back(isChildWindow); }
};

// The arguments as the control passes them, last first in the array.
struct BeforeNavigate2Call {
  BSTR url = SysAllocString(L"http://127.0.0.1:1200/?nopopup");
  VARIANT urlValue{};
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT args[7]{};
  // Points into this same object, as do the references to urlValue and cancel. A copy would still
  // refer to the original's members, so use the object where it was built.
  DISPPARAMS params{args, nullptr, 7, 0};

  BeforeNavigate2Call() {
    // The address lies behind two steps: args[5] refers to urlValue, which holds the BSTR. The
    // sink has to follow the reference before it can read the text.
    V_VT(&urlValue) = VT_BSTR;
    V_BSTR(&urlValue) = url;
    // With seven arguments stored in reverse, parameter n lies at index 6 - n: pDisp (0) at 6, the
    // address (1) at 5 and Cancel (6) at 0. The pointer itself stays null from the zeroed array.
    V_VT(&args[6]) = VT_DISPATCH;  // pDisp
    V_VT(&args[5]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&args[5]) = &urlValue;
    for (int i = 1; i <= 4; ++i) V_VT(&args[i]) = VT_EMPTY;  // Flags ... Headers
    V_VT(&args[0]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&args[0]) = &cancel;
  }
  ~BeforeNavigate2Call() { SysFreeString(url); }
};

HRESULT Invoke(EventSink& sink, DISPID id, DISPPARAMS* params) {
  VARIANT result;
  VariantInit(&result);
  return sink.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, &result, nullptr,
                     nullptr);
}

class EventSinkTest : public ::testing::Test {
 protected:
  // The sink starts with one reference, given up here instead of by delete. The destructor's body
  // runs before the members go, so events_ is still alive at that moment.
  ~EventSinkTest() override { sink_->Release(); }
  // Declared before sink_, because members are built in this order and the sink's initializer
  // takes events_.
  RecordedEvents events_;
  EventSink* sink_ = new EventSink(events_);
};

TEST_F(EventSinkTest, BeforeNavigate2PassesTheAddressAndCancelsOnlyWhenTold) {
  for (bool goOn : {true, false}) {
    events_.goOn = goOn;
    // A new call each round starts with cancel at VARIANT_FALSE, so the first round shows that the
    // flag is left alone and the second that it is set.
    BeforeNavigate2Call call;
    EXPECT_EQ(Invoke(*sink_, DISPID_BEFORENAVIGATE2, &call.params), S_OK);
    EXPECT_EQ(events_.navigations.back(), u"http://127.0.0.1:1200/?nopopup");
    EXPECT_EQ(call.cancel, goOn ? VARIANT_FALSE : VARIANT_TRUE);
  }
}

TEST_F(EventSinkTest, DocumentCompleteAndWindowClosingReachTheirHandlers) {
  BSTR url = SysAllocString(L"http://127.0.0.1:1200/html/Tebrak/GetImported.php");
  VARIANT urlValue;
  V_VT(&urlValue) = VT_BSTR;
  V_BSTR(&urlValue) = url;
  VARIANT completeArgs[2];
  V_VT(&completeArgs[1]) = VT_DISPATCH;
  // This array is not zeroed, unlike the one in BeforeNavigate2Call, so the pointer has to be set
  // by hand.
  V_DISPATCH(&completeArgs[1]) = nullptr;
  V_VT(&completeArgs[0]) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&completeArgs[0]) = &urlValue;
  DISPPARAMS complete{completeArgs, nullptr, 2, 0};
  EXPECT_EQ(Invoke(*sink_, DISPID_DOCUMENTCOMPLETE, &complete), S_OK);
  ASSERT_EQ(events_.completions.size(), 1u);
  EXPECT_EQ(events_.completions[0], u"http://127.0.0.1:1200/html/Tebrak/GetImported.php");
  SysFreeString(url);

  for (VARIANT_BOOL isChild : {VARIANT_FALSE, VARIANT_TRUE}) {
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT closingArgs[2];
    V_VT(&closingArgs[1]) = VT_BOOL;
    V_BOOL(&closingArgs[1]) = isChild;
    V_VT(&closingArgs[0]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&closingArgs[0]) = &cancel;
    DISPPARAMS closing{closingArgs, nullptr, 2, 0};
    EXPECT_EQ(Invoke(*sink_, DISPID_WINDOWCLOSING, &closing), S_OK);
    // WindowClosing returns nothing, so the handler has no say and the flag must stay as the
    // control set it.
    EXPECT_EQ(cancel, VARIANT_FALSE);
  }
  EXPECT_EQ(events_.closings, (std::vector<bool>{false, true}));
}

TEST_F(EventSinkTest, OtherEventsMalformedCallsAndLateEventsGoNowhere) {
  BeforeNavigate2Call call;
  // Events the program does not handle, such as NavigateComplete2 with the
  // same arguments, and ids that are no events at all.
  for (DISPID other : {DISPID_NAVIGATECOMPLETE2, DISPID_NAVIGATEERROR, DISPID_STATUSTEXTCHANGE,
                       DISPID_UNKNOWN, 0, 9999})
    EXPECT_EQ(Invoke(*sink_, other, &call.params), S_OK) << other;
  // The same array cut to its first two entries, which are Cancel and Headers. An address looked
  // up at index 5 would lie past the stated count.
  DISPPARAMS shortCall{call.args, nullptr, 2, 0};
  EXPECT_EQ(Invoke(*sink_, DISPID_BEFORENAVIGATE2, &shortCall), S_OK);
  EXPECT_EQ(Invoke(*sink_, DISPID_BEFORENAVIGATE2, nullptr), S_OK);
  // Here the count is too high instead: seven arguments for events that take two.
  EXPECT_EQ(Invoke(*sink_, DISPID_DOCUMENTCOMPLETE, &call.params), S_OK);
  EXPECT_EQ(Invoke(*sink_, DISPID_WINDOWCLOSING, &call.params), S_OK);
  EXPECT_TRUE(events_.navigations.empty());
  EXPECT_TRUE(events_.completions.empty());
  EXPECT_TRUE(events_.closings.empty());

  sink_->Detach();
  // A handler still attached would now cancel, so the untouched flag below shows that it was not
  // asked.
  events_.goOn = false;
  EXPECT_EQ(Invoke(*sink_, DISPID_BEFORENAVIGATE2, &call.params), S_OK);
  EXPECT_TRUE(events_.navigations.empty());
  EXPECT_EQ(call.cancel, VARIANT_FALSE);
}

// A C++ exception must not cross the COM call. The sink answers S_OK and leaves cancel alone, so a
// failing handler lets the navigation go on.
TEST_F(EventSinkTest, AnErrorInAHandlerDoesNotLeaveThroughTheControl) {
  events_.fail = true;
  BeforeNavigate2Call call;
  EXPECT_EQ(Invoke(*sink_, DISPID_BEFORENAVIGATE2, &call.params), S_OK);
  EXPECT_EQ(call.cancel, VARIANT_FALSE);
}

// What a page asks of windows, to a handler that records it and hands back
// the object it is given (or nothing).
struct RecordedWindow : WindowEvents {
  std::vector<std::pair<std::u16string, unsigned long>> requests;
  std::vector<std::u16string> titles;
  std::vector<std::pair<Placement, long>> placements;
  IDispatch* answer = nullptr;
  bool fail = false;

  IDispatch* NewWindow(const std::u16string& url, unsigned long flags) override {
    // Recorded before the throw, the other way round from RecordedEvents, so a test can see that a
    // failing handler was asked.
    requests.emplace_back(url, flags);
    if (fail) throw std::runtime_error("handler failed");
    return answer;
  }
  void TitleChange(const std::u16string& title) override { titles.push_back(title); }
  void WindowSet(Placement what, long value) override { placements.emplace_back(what, value); }
};

// A stand-in for the new control's Application object that counts references.
struct CountedDispatch : IDispatch {
  ULONG references = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  // Only counts and deletes nothing, because the object lives on the test's stack. A lost or extra
  // reference shows up as a wrong number at the end.
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }
};

TEST_F(EventSinkTest, NewWindow3HandsBackTheWindowOrCancels) {
  RecordedWindow window;
  CountedDispatch opened;
  EventSink* sink = new EventSink(events_, &window);
  BSTR url = SysAllocString(L"http://127.0.0.1:1200/demo/popup.html");
  BSTR context = SysAllocString(L"http://127.0.0.1:1200/?nopopup");
  struct Case {
    VARTYPE windowType;  // how ppDisp arrives
    bool answered;       // the handler gives a window
    bool fail;           // the handler throws
    bool cancelled;
    bool handed;  // the window is in ppDisp
  };
  const Case cases[] = {
      {VT_BYREF | VT_DISPATCH, true, false, false, true},
      {VT_BYREF | VT_DISPATCH, false, false, true, false},
      {VT_BYREF | VT_DISPATCH, true, true, true, false},
      {VT_DISPATCH, true, false, true, false},  // nowhere to put it: not even asked
  };
  for (const Case& c : cases) {
    window.answer = c.answered ? &opened : nullptr;
    window.fail = c.fail;
    window.requests.clear();
    IDispatch* handed = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT args[5]{};
    V_VT(&args[4]) = c.windowType;
    // In the VT_DISPATCH row the same address is stored, but the type calls it an object and not a
    // place for one. The sink has to go by the type, or it would take &handed for an interface.
    V_DISPATCHREF(&args[4]) = &handed;
    V_VT(&args[3]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&args[3]) = &cancel;
    V_VT(&args[2]) = VT_UI4;
    V_UI4(&args[2]) = 0x86;
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = context;
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = url;
    DISPPARAMS params{args, nullptr, 5, 0};
    EXPECT_EQ(Invoke(*sink, DISPID_NEWWINDOW3, &params), S_OK);
    EXPECT_EQ(cancel, c.cancelled ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(handed, c.handed ? &opened : nullptr);
    if (c.windowType == VT_DISPATCH) {
      EXPECT_TRUE(window.requests.empty());
    } else {
      ASSERT_EQ(window.requests.size(), 1u);
      EXPECT_EQ(window.requests[0].first, u"http://127.0.0.1:1200/demo/popup.html");
      EXPECT_EQ(window.requests[0].second, 0x86ul);
    }
  }
  // The handler's one reference went to the control; none was taken or lost.
  EXPECT_EQ(opened.references, 1u);

  // The window's title and the page's wishes for its place.
  VARIANT title;
  V_VT(&title) = VT_BSTR;
  V_BSTR(&title) = url;
  DISPPARAMS titleCall{&title, nullptr, 1, 0};
  EXPECT_EQ(Invoke(*sink, DISPID_TITLECHANGE, &titleCall), S_OK);
  EXPECT_EQ(window.titles, (std::vector<std::u16string>{u"http://127.0.0.1:1200/demo/popup.html"}));
  const std::pair<DISPID, WindowEvents::Placement> placements[] = {
      {DISPID_WINDOWSETLEFT, WindowEvents::Placement::kLeft},
      {DISPID_WINDOWSETTOP, WindowEvents::Placement::kTop},
      {DISPID_WINDOWSETWIDTH, WindowEvents::Placement::kWidth},
      {DISPID_WINDOWSETHEIGHT, WindowEvents::Placement::kHeight}};
  // The values run from 101 for the left edge to 104 for the height, so a mixed-up id or a stale
  // value cannot match by chance.
  long value = 100;
  for (const auto& [id, what] : placements) {
    VARIANT number;
    V_VT(&number) = VT_I4;
    V_I4(&number) = ++value;
    DISPPARAMS call{&number, nullptr, 1, 0};
    EXPECT_EQ(Invoke(*sink, id, &call), S_OK);
    ASSERT_FALSE(window.placements.empty());
    EXPECT_EQ(window.placements.back(), std::make_pair(what, value));
  }
  EXPECT_EQ(window.placements.size(), 4u);

  // A sink without a window handler, or detached, cancels every new window.
  sink->Detach();
  window.requests.clear();
  // sink_ was built without a window handler and sink has just been detached. The last three
  // arguments stay VT_EMPTY, and the cancel must come all the same.
  for (EventSink* without : {sink_, sink}) {
    IDispatch* handed = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT args[5]{};
    V_VT(&args[4]) = VT_BYREF | VT_DISPATCH;
    V_DISPATCHREF(&args[4]) = &handed;
    V_VT(&args[3]) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&args[3]) = &cancel;
    DISPPARAMS params{args, nullptr, 5, 0};
    EXPECT_EQ(Invoke(*without, DISPID_NEWWINDOW3, &params), S_OK);
    EXPECT_EQ(handed, nullptr);
    EXPECT_EQ(cancel, VARIANT_TRUE);
  }
  EXPECT_TRUE(window.requests.empty());
  sink->Release();
  SysFreeString(url);
  SysFreeString(context);
}

TEST_F(EventSinkTest, AnswersAsTheEventInterface) {
  for (const IID* iid : {&IID_IUnknown, &IID_IDispatch, &DIID_DWebBrowserEvents2}) {
    IUnknown* found = nullptr;
    ASSERT_EQ(sink_->QueryInterface(*iid, reinterpret_cast<void**>(&found)), S_OK);
    // Compared as IDispatch, the one base pointer expected for all three ids. Each successful
    // query adds a reference, which the Release below gives back.
    EXPECT_EQ(found, static_cast<IDispatch*>(sink_));
    found->Release();
  }
  // Starts as a non-null marker, so the check below proves that the failed query itself wrote the
  // null.
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(sink_->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace browser::webbrowser
