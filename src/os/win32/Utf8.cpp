/*
 * Converts text between UTF-8 and the system's wide characters. Utf8ToWide is strict and fails on
 * malformed input; UiText tries it first and falls back to a lossy reading, and UiLabel rewrites
 * the access-key marks in what UiText returns.
 */
#include "os/win32/Utf8.h"

#include <climits>

#include "text/Unicode.h"
#include "win/WinTypes.h"

namespace os::win32 {

bool Utf8ToWide(std::string_view text, std::wstring& out) {
  out.clear();
  if (text.empty()) return true;
  // The system call takes its length as an int, which a longer text would overflow.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const int length = static_cast<int>(text.size());
  // Refused rather than mended: a replacement character would name another file.
  const int needed =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  out.resize(static_cast<std::size_t>(needed));
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out.data(),
                            needed) != needed) {
    out.clear();
    return false;
  }
  return true;
}

std::string WideToUtf8(std::wstring_view wide) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::string out;
  out.reserve(wide.size());
  // An unpaired surrogate is no character: "?", as the Linux side writes it.
  text::ForEachCodePoint(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()),
      [&](char32_t cp) {
        if (cp == text::kNoCharacter)
          out.push_back('?');
        else
          text::AppendUtf8(out, cp);
      });
  return out;
}

std::wstring UiText(std::string_view text) {
  std::wstring wide;
  if (Utf8ToWide(text, wide)) return wide;
  for (unsigned char letter : text) wide += letter < 0x80 ? static_cast<wchar_t>(letter) : L'?';
  return wide;
}

std::wstring UiLabel(std::string_view label) {
  std::wstring marked;
  for (wchar_t letter : UiText(label)) {
    // "_Save & quit" becomes "&Save && quit"; each "_" turns into a mark, not just the first.
    if (letter == L'&') {
      marked += L"&&";
    } else if (letter == L'_') {
      marked += L'&';
    } else {
      marked += letter;
    }
  }
  return marked;
}

}  // namespace os::win32
