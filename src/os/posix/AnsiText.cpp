// Text handed to the system is UTF-8 here whatever the locale: file names on
// Linux are bytes, and the desktop writes them (and GLib reads them) as UTF-8.
// A locale's character set would turn what it lacks into "?" (under LC_ALL=C,
// every non-ASCII letter of a local file's name), naming a file that does not
// exist.
#include "os/AnsiText.h"

#include "text/Unicode.h"

namespace os {

std::string WideToAnsi(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  text::ForEachCodePoint(wide, [&](char32_t cp) {
    if (cp == text::kNoCharacter)
      out.push_back('?');
    else
      text::AppendUtf8(out, cp);
  });
  return out;
}

// UTF-8 has no lead bytes in this sense: no byte of a multi-byte character is
// ever a path separator.
bool IsDBCSLeadByte(unsigned char) { return false; }

}  // namespace os
