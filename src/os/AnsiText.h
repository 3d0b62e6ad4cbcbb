// The program's single-byte text: UTF-8 on Linux and Windows, whatever the locale
// or the ANSI code page. On Linux it is the encoding of file names; on Windows
// the OS layer hands it to the wide calls, so that no name loses a letter.
#pragma once

#include <string>
#include <string_view>

namespace os {

// An unpaired surrogate, which is no character, becomes "?".
std::string WideToAnsi(std::u16string_view wide);
// True for a lead byte of a double-byte character set. UTF-8 has none: the
// real backends answer false; the test backend takes the lead bytes a test
// gives it, so that the core's name rule is tested with double-byte text too.
bool IsDBCSLeadByte(unsigned char byte);

}  // namespace os
