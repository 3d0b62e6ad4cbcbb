#include "os/AnsiText.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstring>

namespace os {
namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// The code points of UTF-16 text; an unpaired surrogate becomes kNoCharacter.
template <typename Sink>
void ForEachCodePoint(std::u16string_view wide, Sink sink) {
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char32_t unit = wide[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      sink(0x10000 + ((unit - 0xD800) << 10) + (wide[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      sink(kNoCharacter);
    } else {
      sink(unit);
    }
  }
}

}  // namespace

std::string WideToAnsi(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  const char* codeset = nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0) {
    ForEachCodePoint(wide, [&](char32_t cp) {
      if (cp == kNoCharacter)
        out.push_back('?');
      else
        AppendUtf8(out, cp);
    });
    return out;
  }
  iconv_t converter = iconv_open(codeset, "UTF-32LE");
  ForEachCodePoint(wide, [&](char32_t cp) {
    if (cp < 0x80) {  // every locale's character set holds ASCII
      out.push_back(static_cast<char>(cp));
      return;
    }
    char converted[16];
    if (cp != kNoCharacter && converter != reinterpret_cast<iconv_t>(-1)) {
      const char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                          static_cast<char>((cp >> 16) & 0xFF),
                          static_cast<char>((cp >> 24) & 0xFF)};
      char* inPtr = const_cast<char*>(in);
      std::size_t inLeft = sizeof in;
      char* outPtr = converted;
      std::size_t outLeft = sizeof converted;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
          inLeft == 0) {
        out.append(converted, static_cast<std::size_t>(outPtr - converted));
        return;
      }
    }
    out.push_back('?');
  });
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
  return out;
}

// The locales of these desktops are UTF-8 or single-byte: no lead bytes.
bool IsDBCSLeadByte(unsigned char) { return false; }

}  // namespace os
