// The program's single-byte text on Windows is UTF-8, as on Linux: the layers
// under the core hand it to the system's wide ("W") calls, so that every name
// and every script survives whatever code page the system runs in.
#pragma once

#include <string>
#include <string_view>

namespace os::win32 {

// False for bytes that are no UTF-8 (a name made of them names no file); `out`
// is then empty.
bool Utf8ToWide(std::string_view text, std::wstring& out);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace os::win32
