// Any path through the name-part rule, with Windows' and Linux's separators,
// and with no double-byte characters or with Shift-JIS's. The result is
// compared with a forward reading of the path, character by character.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "os/FileName.h"
#include "policy/FileNamePart.h"

namespace {

bool NoLeadBytes(unsigned char) { return false; }
bool ShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Which bytes are the second byte of a double-byte character, read from the
// start: a lead byte takes the byte after it along.
std::vector<bool> SecondBytes(std::string_view path, bool (*isLead)(unsigned char)) {
  std::vector<bool> second(path.size(), false);
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (isLead(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) second[++i] = true;
  }
  return second;
}

void CheckNamePart(std::string_view path, std::string_view separators,
                   bool (*isLead)(unsigned char)) {
  const std::string_view name = policy::NamePart(path, separators, isLead);

  // Always the path's own tail, never a copy.
  FUZZ_CHECK(name.size() <= path.size());
  FUZZ_CHECK(name.data() == path.data() + (path.size() - name.size()));

  // What follows the last separator that is a character of its own.
  const std::vector<bool> second = SecondBytes(path, isLead);
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '\0' && separators.find(path[i]) != std::string_view::npos && !second[i])
      start = i + 1;
  }
  FUZZ_CHECK(name.size() == path.size() - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  for (const std::string_view separators : {std::string_view("\\:"), std::string_view("/")}) {
    CheckNamePart(path, separators, NoLeadBytes);
    CheckNamePart(path, separators, ShiftJisLeadByte);
  }
  // The platform's own rule: Linux's separator, and a UTF-8 or single-byte locale.
  FUZZ_CHECK(os::ExtractFileName(path) == policy::NamePart(path, "/", NoLeadBytes));
  return 0;
}
