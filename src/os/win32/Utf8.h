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

// A text of the program's own for a wide call; text that is no UTF-8 (a broken
// translation) shows as far as it can rather than not at all.
std::wstring UiText(std::string_view text);
// A button's or menu entry's label, its access key marked as the catalogs do
// ("_Keep copying"), marked the Windows way ("&Keep copying"); a "&" of the
// text itself stays a letter.
std::wstring UiLabel(std::string_view label);

}  // namespace os::win32
