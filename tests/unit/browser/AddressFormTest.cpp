// Addresses as the program sees them: non-ASCII characters shown, ASCII escapes kept.
#include "browser/AddressForm.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/Variant.h"

namespace {

TEST(AddressForm, DecodesEscapedUtf8CharactersOnly) {
  const struct {
    const char* engine;
    std::u16string shown;
  } cases[] = {
      {"http://127.0.0.1:1200/", u"http://127.0.0.1:1200/"},
      {"http://files.localhost//tmp/Demo%20Notiz%20%C3%A4.txt",
       u"http://files.localhost//tmp/Demo%20Notiz%20\u00e4.txt"},
      {"a%2Fb%25c%20", u"a%2Fb%25c%20"},  // ASCII escapes stay
      {"%e2%82%ac", u"\u20ac"},           // lower-case hex
      {"%F0%9F%98%80", u"\U0001F600"},    // outside the BMP
      {"%C3", u"%C3"},                    // cut short
      {"%C3%41", u"%C3%41"},              // no continuation byte
      {"%C0%AF", u"%C0%AF"},              // overlong
      {"%ED%A0%80", u"%ED%A0%80"},        // surrogate
      {"%", u"%"},
      {"%G1", u"%G1"},
      {"x\xc3\xa4y", u"x\u00e4y"},  // raw UTF-8
      {"x\xffy", u"x\ufffdy"},      // raw invalid byte
  };
  for (const auto& c : cases) EXPECT_EQ(browser::AddressFromEngine(c.engine), c.shown) << c.engine;
}

TEST(AddressForm, AddressToTextHandlesEmptyByValueByReferenceAndMissingCharacters) {
  EXPECT_EQ(browser::AddressToText(OleVariant()), "");
  EXPECT_EQ(browser::AddressToText(OleVariant(u"http://a/\u00e4")), "http://a/\xe4");
  const std::u16string held = u"x\u4e2dy";  // not in the single-byte text
  EXPECT_EQ(browser::AddressToText(OleVariant::ByRef(&held)), "x?y");
}

}  // namespace
