// The system's single-byte text: on Windows the ANSI code page; on Linux UTF-8,
// the encoding of file names there, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace os {

// A character that the single-byte text cannot hold becomes its default
// character ("?"); an unpaired surrogate counts as such a character.
std::string WideToAnsi(std::u16string_view wide);
// True for a lead byte of a double-byte character set; always false elsewhere.
bool IsDBCSLeadByte(unsigned char byte);

}  // namespace os
