#include "LocalFileLink.h"

#include <cstdint>

#include "OstrelConstants.h"

namespace ostrel::localapp {
namespace {

// Besides what a browser escapes in a path, '%' must be escaped so that a literal percent
// sign in a file name is not decoded, and '\' because browsers turn it into '/'.
bool needsEscaping(std::uint8_t byte) {
  constexpr std::string_view kReserved = "\"#%<>?\\^`{|}";
  return byte <= 0x20 || byte >= 0x7F ||
         kReserved.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

std::string localFileLink(std::string_view absolutePath) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string link(kLocalFilePrefix);
  for (const char c : absolutePath) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (needsEscaping(byte)) {
      link += '%';
      link += kHex[byte >> 4];
      link += kHex[byte & 0x0F];
    } else {
      link += c;
    }
  }
  return link;
}

}  // namespace ostrel::localapp
