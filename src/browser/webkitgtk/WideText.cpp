/*
 * Walks UTF-16 text one code point at a time and appends each to a growing UTF-8 string.
 */
#include "browser/webkitgtk/WideText.h"

#include "text/Unicode.h"

namespace browser::webkitgtk {

std::string ToUtf8(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  text::ForEachCodePoint(
      wide, [&](char32_t cp) { text::AppendUtf8(out, cp == text::kNoCharacter ? U'\uFFFD' : cp); });
  return out;
}

}  // namespace browser::webkitgtk
