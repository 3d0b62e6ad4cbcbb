/*
 * Walks back from the path's end to the nearest real separator. The result is a view into the
 * caller's path and must not outlive it.
 */
#include "policy/FileNamePart.h"

namespace policy {

std::string_view NamePart(std::string_view path, std::string_view separators,
                          const std::function<bool(unsigned char)>& isLeadByte) {
  std::size_t i = path.size();
  while (i > 0) {
    const std::size_t at = i - 1;
    const char byte = path[at];
    if (byte == '\0' || separators.find(byte) == std::string_view::npos) {
      i = at;
      continue;
    }
    std::size_t leadRun = 0;
    while (leadRun < at && isLeadByte(static_cast<unsigned char>(path[at - leadRun - 1])))
      ++leadRun;
    if (leadRun % 2 == 1) {
      // An odd run means at least one byte before `at`, so this cannot wrap below zero.
      i = at - 1;  // a second byte: skip it and its lead byte
      continue;
    }
    return path.substr(at + 1);
  }
  return path;
}

}  // namespace policy
