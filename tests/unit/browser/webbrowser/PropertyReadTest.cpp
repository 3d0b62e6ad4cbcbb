/*
 * Checks what a property read through IDispatch makes of the answer it gets: a flag, an object
 * reference, or an Exception with a readable text. Where a read reaches an object, a StubDispatch
 * plays the control: the test sets its answer first, as a stub without one returns E_NOTIMPL, and
 * the read then runs that answer inside Invoke. The stub's recorded id, flags and reference count
 * show what the read did on the way. ReadError turns a thrown Exception into its message, so that
 * one table can compare failures.
 */
#include "browser/webbrowser/PropertyRead.h"

#include <gtest/gtest.h>

#include <string>

#include "StubDispatch.h"
#include "vcl/SysUtils.h"

namespace browser::webbrowser {
namespace {

using testing::StubDispatch;

// Gives back the message of the Exception the read throws. ADD_FAILURE records a failure without
// leaving the function, so a read that succeeds still has to return something, here an empty
// string.
std::string ReadError(StubDispatch& object) {
  try {
    ReadBoolProperty(&object, 212);
  } catch (const Exception& error) {
    return error.Message();
  }
  ADD_FAILURE() << "the read did not throw";
  return {};
}

// Plays a server that puts off its description: the string is allocated when the reader calls
// pfnDeferredFillIn, and from then on it is the reader's to free.
HRESULT STDMETHODCALLTYPE FillDescription(EXCEPINFO* info) {
  info->bstrDescription = SysAllocString(L"Filled in later");
  return S_OK;
}

TEST(PropertyReadTest, ReadsWithPropertyGetAndTheGivenId) {
  StubDispatch object;
  object.answer = [](DISPID, WORD, VARIANT* result, EXCEPINFO*) {
    V_VT(result) = VT_BOOL;
    V_BOOL(result) = VARIANT_TRUE;
    return S_OK;
  };
  EXPECT_TRUE(ReadBoolProperty(&object, 212));
  // Invoke notes the id and flags before it runs the answer, so they show the request as the read
  // sent it.
  EXPECT_EQ(object.lastId, 212);
  EXPECT_EQ(object.lastFlags, DISPATCH_PROPERTYGET);
}

TEST(PropertyReadTest, AFailedReadThrowsTheControlsDescriptionOrTheSystemsText) {
  const struct {
    const char* name;
    HRESULT result;
    const wchar_t* description;  // nullptr: none
    SCODE scode;
    bool deferred;
    std::string expected;  // empty: the system's text, checked for its form
  } cases[] = {
      {"description", DISP_E_EXCEPTION, L"The object is gone", 0, false, "The object is gone"},
      {"description filled in later", DISP_E_EXCEPTION, nullptr, 0, true, "Filled in later"},
      {"no description, exception's own code", DISP_E_EXCEPTION, nullptr, E_ACCESSDENIED, false,
       ""},
      {"empty description", DISP_E_EXCEPTION, L"", E_OUTOFMEMORY, false, ""},
      {"plain failure", E_FAIL, nullptr, 0, false, ""},
      {"description ignored without DISP_E_EXCEPTION", E_FAIL, L"ignored", 0, false, ""},
      {"code the system has no text for", static_cast<HRESULT>(0x8FFF1234), nullptr, 0, false,
       "Error 0x8FFF1234"},
      // Only S_OK is success for a read.
      {"S_FALSE", S_FALSE, nullptr, 0, false, ""},
  };
  for (const auto& c : cases) {
    StubDispatch object;
    // The EXCEPINFO is filled whatever code is returned. That lets the E_FAIL row plant a
    // description which must not turn up in the message.
    object.answer = [&](DISPID, WORD, VARIANT*, EXCEPINFO* info) {
      if (c.description != nullptr) info->bstrDescription = SysAllocString(c.description);
      info->scode = c.scode;
      if (c.deferred) info->pfnDeferredFillIn = FillDescription;
      return c.result;
    };
    const std::string text = ReadError(object);
    // A row with an expected text is finished here. The system's wording depends on its language,
    // so the other rows are checked for form alone.
    if (!c.expected.empty()) {
      EXPECT_EQ(text, c.expected) << c.name;
      continue;
    }
    EXPECT_FALSE(text.empty()) << c.name;
    EXPECT_NE(text.back(), '\n') << c.name;
    EXPECT_NE(text.back(), '\r') << c.name;
    EXPECT_EQ(text.find("ignored"), std::string::npos) << c.name;
  }
}

TEST(PropertyReadTest, TheExceptionsOwnCodeNamesTheError) {
  EXCEPINFO info{};
  // With no description in the zeroed block, the text has to come from a code, and scode goes
  // before DISP_E_EXCEPTION. The second comparison shows that the two codes have different texts,
  // without which the first would prove nothing.
  info.scode = E_ACCESSDENIED;
  EXPECT_EQ(ErrorText(DISP_E_EXCEPTION, &info), ErrorText(E_ACCESSDENIED, nullptr));
  EXPECT_NE(ErrorText(E_ACCESSDENIED, nullptr), ErrorText(DISP_E_EXCEPTION, nullptr));
}

TEST(PropertyReadTest, ObjectReadsHandOutOneReferenceOrNothing) {
  StubDispatch held;
  const struct {
    const char* name;
    VARTYPE type;
    IDispatch* object;
    IDispatch* expected;
  } cases[] = {
      {"object", VT_DISPATCH, &held, &held},
      {"null object", VT_DISPATCH, nullptr, nullptr},
      {"object as IUnknown", VT_UNKNOWN, &held, &held},
      {"empty", VT_EMPTY, nullptr, nullptr},
      {"null", VT_NULL, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    StubDispatch object;
    object.answer = [&](DISPID, WORD, VARIANT* result, EXCEPINFO*) {
      V_VT(result) = c.type;
      if (c.type == VT_DISPATCH) V_DISPATCH(result) = c.object;
      if (c.type == VT_UNKNOWN) V_UNKNOWN(result) = c.object;
      if (c.object != nullptr) c.object->AddRef();  // the reference the variant carries
      return S_OK;
    };
    // Taken after the stub is set up but before the read. In the "object" row the answer adds one
    // reference for the variant, and the read must end with exactly one more than before: the
    // caller's, given back below.
    const ULONG before = held.references;
    IDispatch* read = ReadObjectProperty(&object, 203);
    EXPECT_EQ(read, c.expected) << c.name;
    EXPECT_EQ(held.references, before + (read != nullptr ? 1 : 0)) << c.name;
    if (read != nullptr) read->Release();
  }
}

TEST(PropertyReadTest, AValueOfAnotherTypeIsAnError) {
  StubDispatch object;
  object.answer = [](DISPID, WORD, VARIANT* result, EXCEPINFO*) {
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = SysAllocString(L"not an object");
    return S_OK;
  };
  EXPECT_THROW(ReadObjectProperty(&object, 200), Exception);
  // Text converts to a flag only when it reads as one.
  object.answer = [](DISPID, WORD, VARIANT* result, EXCEPINFO*) {
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = SysAllocString(L"no flag");
    return S_OK;
  };
  EXPECT_THROW(ReadBoolProperty(&object, 212), Exception);
}

TEST(PropertyReadTest, NoObjectToReadIsAnError) {
  EXPECT_THROW(ReadBoolProperty(nullptr, 212), Exception);
  EXPECT_THROW(ReadObjectProperty(nullptr, 203), Exception);
}

}  // namespace
}  // namespace browser::webbrowser
