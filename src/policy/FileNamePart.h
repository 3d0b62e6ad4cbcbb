// The name part of a path, as a drop's items are named in the drop folder.
#pragma once

#include <functional>
#include <string_view>

namespace policy {

// Scans from the last byte towards the first for a byte of `separators` (a NUL
// never matches). In a double-byte character set a matching byte that is the
// second byte of a character is none: a byte is a second byte when the run of
// lead bytes directly before it has odd length; it is skipped with its lead byte.
// Returns what follows the separator found: the whole path when there is none,
// empty when the path ends in one.
std::string_view NamePart(std::string_view path, std::string_view separators,
                          const std::function<bool(unsigned char)>& isLeadByte);

}  // namespace policy
