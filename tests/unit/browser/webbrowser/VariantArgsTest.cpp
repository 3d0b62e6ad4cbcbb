#include "browser/webbrowser/VariantArgs.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace browser::webbrowser {
namespace {

// Owns the BSTRs that the cases' variants point at.
class Texts {
 public:
  ~Texts() {
    for (BSTR text : texts_) SysFreeString(text);
  }
  BSTR Make(std::u16string_view text) {
    texts_.push_back(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                       static_cast<UINT>(text.size())));
    return texts_.back();
  }

 private:
  std::vector<BSTR> texts_;
};

VARIANT Of(VARTYPE type) {
  VARIANT value;
  VariantInit(&value);
  V_VT(&value) = type;
  return value;
}

TEST(VariantTextTest, ReadsWideTextByValueAndByReference) {
  Texts texts;
  BSTR address = texts.Make(u"http://127.0.0.1:1200/?nopopup");
  BSTR nullText = nullptr;
  BSTR withZero = texts.Make(std::u16string_view(u"a\0b", 3));
  BSTR nonAscii = texts.Make(u"res://ieframe.dll/dnserror.htm#http://h\u00e9/\u20ac");

  VARIANT byValue = Of(VT_BSTR);
  V_BSTR(&byValue) = address;
  VARIANT byRef = Of(VT_BYREF | VT_BSTR);
  V_BSTRREF(&byRef) = &address;
  VARIANT refToNull = Of(VT_BYREF | VT_BSTR);
  V_BSTRREF(&refToNull) = &nullText;
  VARIANT nullRef = Of(VT_BYREF | VT_BSTR);
  V_BSTRREF(&nullRef) = nullptr;
  VARIANT nullValue = Of(VT_BSTR);
  V_BSTR(&nullValue) = nullptr;
  VARIANT embeddedZero = Of(VT_BSTR);
  V_BSTR(&embeddedZero) = withZero;
  VARIANT wide = Of(VT_BSTR);
  V_BSTR(&wide) = nonAscii;
  // As the control passes URL: a reference to a variant that holds the text.
  VARIANT inner = Of(VT_BSTR);
  V_BSTR(&inner) = address;
  VARIANT viaVariant = Of(VT_BYREF | VT_VARIANT);
  V_VARIANTREF(&viaVariant) = &inner;
  VARIANT innerRef = Of(VT_BYREF | VT_BSTR);
  V_BSTRREF(&innerRef) = &address;
  VARIANT viaVariantRef = Of(VT_BYREF | VT_VARIANT);
  V_VARIANTREF(&viaVariantRef) = &innerRef;
  VARIANT nullVariantRef = Of(VT_BYREF | VT_VARIANT);
  V_VARIANTREF(&nullVariantRef) = nullptr;
  // Two levels of variant references are more than the control uses.
  VARIANT twoLevels = Of(VT_BYREF | VT_VARIANT);
  V_VARIANTREF(&twoLevels) = &viaVariant;
  VARIANT empty = Of(VT_EMPTY);
  VARIANT number = Of(VT_I4);
  V_I4(&number) = 42;
  VARIANT flag = Of(VT_BOOL);
  V_BOOL(&flag) = VARIANT_TRUE;

  const struct {
    const char* name;
    const VARIANT* value;
    std::u16string expected;
  } cases[] = {
      {"by value", &byValue, u"http://127.0.0.1:1200/?nopopup"},
      {"by reference", &byRef, u"http://127.0.0.1:1200/?nopopup"},
      {"reference to a null BSTR", &refToNull, u""},
      {"null reference", &nullRef, u""},
      {"null BSTR", &nullValue, u""},
      {"embedded zero kept", &embeddedZero, std::u16string(u"a\0b", 3)},
      {"non-ASCII", &wide, u"res://ieframe.dll/dnserror.htm#http://h\u00e9/\u20ac"},
      {"variant reference to text", &viaVariant, u"http://127.0.0.1:1200/?nopopup"},
      {"variant reference to a text reference", &viaVariantRef, u"http://127.0.0.1:1200/?nopopup"},
      {"null variant reference", &nullVariantRef, u""},
      {"two levels of variant references", &twoLevels, u""},
      {"empty", &empty, u""},
      {"number", &number, u""},
      {"flag", &flag, u""},
      {"no variant", nullptr, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(VariantText(c.value), c.expected) << c.name;
}

TEST(VariantBoolTest, ReadsFlagsByValueAndByReference) {
  VARIANT_BOOL yes = VARIANT_TRUE;
  VARIANT_BOOL no = VARIANT_FALSE;
  VARIANT trueValue = Of(VT_BOOL);
  V_BOOL(&trueValue) = VARIANT_TRUE;
  VARIANT falseValue = Of(VT_BOOL);
  V_BOOL(&falseValue) = VARIANT_FALSE;
  VARIANT trueRef = Of(VT_BYREF | VT_BOOL);
  V_BOOLREF(&trueRef) = &yes;
  VARIANT falseRef = Of(VT_BYREF | VT_BOOL);
  V_BOOLREF(&falseRef) = &no;
  VARIANT nullRef = Of(VT_BYREF | VT_BOOL);
  V_BOOLREF(&nullRef) = nullptr;
  VARIANT viaVariant = Of(VT_BYREF | VT_VARIANT);
  V_VARIANTREF(&viaVariant) = &trueValue;
  VARIANT number = Of(VT_I4);
  V_I4(&number) = 1;

  const struct {
    const char* name;
    const VARIANT* value;
    bool expected;
  } cases[] = {
      {"true", &trueValue, true},      {"false", &falseValue, false},
      {"true by ref", &trueRef, true}, {"false by ref", &falseRef, false},
      {"null ref", &nullRef, false},   {"variant ref", &viaVariant, true},
      {"other type", &number, false},  {"no variant", nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(VariantBool(c.value), c.expected) << c.name;
}

TEST(SetByRefBoolTest, WritesOnlyThroughABoolReference) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT byRef = Of(VT_BYREF | VT_BOOL);
  V_BOOLREF(&byRef) = &cancel;
  EXPECT_TRUE(SetByRefBool(&byRef, true));
  EXPECT_EQ(cancel, VARIANT_TRUE);
  EXPECT_TRUE(SetByRefBool(&byRef, false));
  EXPECT_EQ(cancel, VARIANT_FALSE);

  VARIANT inner = Of(VT_BOOL);
  V_BOOL(&inner) = VARIANT_FALSE;
  VARIANT viaVariant = Of(VT_BYREF | VT_VARIANT);
  V_VARIANTREF(&viaVariant) = &inner;
  EXPECT_TRUE(SetByRefBool(&viaVariant, true));
  EXPECT_EQ(V_BOOL(&inner), VARIANT_TRUE);

  // By value, a null reference, another type: nothing to write through.
  VARIANT byValue = Of(VT_BOOL);
  V_BOOL(&byValue) = VARIANT_FALSE;
  VARIANT nullRef = Of(VT_BYREF | VT_BOOL);
  V_BOOLREF(&nullRef) = nullptr;
  LONG number = 0;
  VARIANT numberRef = Of(VT_BYREF | VT_I4);
  V_I4REF(&numberRef) = &number;
  EXPECT_FALSE(SetByRefBool(&byValue, true));
  EXPECT_EQ(V_BOOL(&byValue), VARIANT_FALSE);
  EXPECT_FALSE(SetByRefBool(&nullRef, true));
  EXPECT_FALSE(SetByRefBool(&numberRef, true));
  EXPECT_EQ(number, 0);
  EXPECT_FALSE(SetByRefBool(nullptr, true));
}

TEST(EventArgumentTest, CountsInDeclaredOrderFromTheEndOfTheArray) {
  VARIANT args[3];
  DISPPARAMS params{args, nullptr, 3, 0};
  EXPECT_EQ(EventArgument(&params, 0, 3), &args[2]);
  EXPECT_EQ(EventArgument(&params, 2, 3), &args[0]);
  EXPECT_EQ(EventArgument(&params, 3, 3), nullptr);
  // A call with another number of arguments than declared has no known order.
  EXPECT_EQ(EventArgument(&params, 0, 2), nullptr);
  DISPPARAMS none{nullptr, nullptr, 3, 0};
  EXPECT_EQ(EventArgument(&none, 0, 3), nullptr);
  EXPECT_EQ(EventArgument(nullptr, 0, 3), nullptr);
}

}  // namespace
}  // namespace browser::webbrowser
