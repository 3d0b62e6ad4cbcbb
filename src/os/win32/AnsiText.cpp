// The program's single-byte text is UTF-8 on Windows as on Linux, whatever the
// system's ANSI code page: the layers below hand it to the wide calls. An ANSI
// code page would turn what it lacks into "?" (in code page 1252 every
// Cyrillic, CJK or emoji letter of a dropped or linked file's name), naming a
// file that does not exist.
#include "os/AnsiText.h"

#include "os/win32/Utf8.h"

namespace os {

std::string WideToAnsi(std::u16string_view wide) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return win32::WideToUtf8(
      std::wstring_view(reinterpret_cast<const wchar_t*>(wide.data()), wide.size()));
}

// UTF-8 has no lead bytes in this sense: no byte of a multi-byte character is
// ever "\" or ":".
bool IsDBCSLeadByte(unsigned char) { return false; }

}  // namespace os
