// The program's text is UTF-8 on every platform; the window calls take it wide,
// so that a title or a message of any script shows whatever the code page.
#pragma once

#include <string>
#include <string_view>

#include "win/WinTypes.h"

namespace vcl::win32 {

// Bytes that are no UTF-8 show as the replacement character.
inline std::wstring Wide(std::string_view text) {
  const int length = static_cast<int>(text.size());
  const int needed = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
  return wide;
}

}  // namespace vcl::win32
