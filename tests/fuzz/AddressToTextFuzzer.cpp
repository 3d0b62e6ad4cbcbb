// Any wide text, as the browser's events carry addresses, made single-byte by
// the system's conversion: the same UTF-8 in a UTF-8 locale (this desktop's usual
// case) and in the plain C locale, whose character set holds ASCII only.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "browser/AddressForm.h"
#include "browser/Variant.h"

namespace {

locale_t utf8Locale = nullptr;
locale_t asciiLocale = nullptr;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A surrogate that is not half of a pair, which is no character.
bool HasLoneSurrogate(std::u16string_view wide) {
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (IsHighSurrogate(wide[i]) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(wide[i]) || IsLowSurrogate(wide[i])) {
      return true;
    }
  }
  return false;
}

// The C library's own UTF-16 to UTF-8 conversion, as an independent opinion;
// nothing for text it refuses.
std::optional<std::string> Utf8ByIconv(std::u16string_view wide) {
  iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
  FUZZ_CHECK(converter != reinterpret_cast<iconv_t>(-1));
  std::string in;
  for (const char16_t unit : wide) {
    in.push_back(static_cast<char>(unit & 0xFF));
    in.push_back(static_cast<char>(unit >> 8));
  }
  std::string out(wide.size() * 3, '\0');
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

// The ASCII of a text in order, leaving out "?", which also stands for what a
// character set cannot hold.
std::string AsciiOf(std::string_view text) {
  std::string ascii;
  std::copy_if(text.begin(), text.end(), std::back_inserter(ascii),
               [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '?'; });
  return ascii;
}
std::string AsciiOf(std::u16string_view text) {
  std::string ascii;
  for (const char16_t unit : text) {
    if (unit < 0x80 && unit != u'?') ascii.push_back(static_cast<char>(unit));
  }
  return ascii;
}

std::string InLocale(locale_t locale, const OleVariant& url) {
  const locale_t previous = uselocale(locale);
  std::string text = browser::AddressToText(url);
  uselocale(previous);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  utf8Locale = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  asciiLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (utf8Locale == nullptr || asciiLocale == nullptr) {
    std::fprintf(stderr, "the C.UTF-8 and C locales are needed: %s\n", std::strerror(errno));
    std::abort();
  }
  const locale_t previous = uselocale(utf8Locale);
  FUZZ_CHECK(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
  uselocale(previous);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two bytes a code unit, low byte first; an odd last byte is left out.
  std::u16string wide(size / 2, u'\0');
  for (std::size_t i = 0; i < wide.size(); ++i) {
    wide[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const OleVariant url(wide);

  // UTF-8 whatever the locale: file names are bytes on Linux, and a locale's
  // character set must not turn a local file's name into another.
  const std::string utf8 = InLocale(utf8Locale, url);
  FUZZ_CHECK(InLocale(asciiLocale, url) == utf8);
  FUZZ_CHECK(wide.empty() == utf8.empty());
  FUZZ_CHECK(AsciiOf(utf8) == AsciiOf(wide));
  if (!HasLoneSurrogate(wide)) FUZZ_CHECK(Utf8ByIconv(wide) == utf8);
  return 0;
}
