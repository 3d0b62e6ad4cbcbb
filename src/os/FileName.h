// The platform's half of path names: its separators and its character set's
// lead bytes, over the pure name-part rule.
#pragma once

#include <string_view>

#include "os/AnsiText.h"
#include "policy/FileNamePart.h"

namespace os {

// The separator of the platform's paths, which local-file links are rewritten to.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kNameSeparators = "\\:";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kNameSeparators = "/";
#endif

// The name part of `path` with the platform's separators ("\" and ":" on
// Windows, "/" elsewhere) and the system's lead-byte table.
inline std::string_view ExtractFileName(std::string_view path) {
  return policy::NamePart(path, kNameSeparators,
                          [](unsigned char byte) { return IsDBCSLeadByte(byte); });
}

}  // namespace os
