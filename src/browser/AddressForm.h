// Addresses as the browser control reports them to the program.
#pragma once

#include <string>
#include <string_view>

class OleVariant;

namespace browser {

// The engine hands out addresses percent-escaped. The program sees them as the
// Windows control shows them: an escaped UTF-8 sequence that stands for a
// non-ASCII character becomes that character, while ASCII escapes ("%20", "%2F",
// "%25", ...) and bytes that form no valid UTF-8 character stay as they are.
std::u16string AddressFromEngine(std::string_view uri);

// The address of a navigation as the program reads it: the system's
// single-byte text; empty for an empty variant.
std::string AddressToText(const OleVariant& url);

}  // namespace browser
