#include "os/AnsiText.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstring>

#include "text/Unicode.h"

namespace os {

std::string WideToAnsi(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  const char* codeset = nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0) {
    text::ForEachCodePoint(wide, [&](char32_t cp) {
      if (cp == text::kNoCharacter)
        out.push_back('?');
      else
        text::AppendUtf8(out, cp);
    });
    return out;
  }
  iconv_t converter = iconv_open(codeset, "UTF-32LE");
  text::ForEachCodePoint(wide, [&](char32_t cp) {
    if (cp < 0x80) {  // every locale's character set holds ASCII
      out.push_back(static_cast<char>(cp));
      return;
    }
    char converted[16];
    if (cp != text::kNoCharacter && converter != reinterpret_cast<iconv_t>(-1)) {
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
