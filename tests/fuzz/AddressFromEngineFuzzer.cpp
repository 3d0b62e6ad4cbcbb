// Any address text the engine might report, turned into the form the program
// sees, and on through the single-byte conversion and the navigation policy as
// a page's navigation goes.
#include <locale.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "browser/AddressForm.h"
#include "browser/Variant.h"
#include "os/FileName.h"
#include "policy/NavigationPolicy.h"

namespace {

bool WellFormedUtf16(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// Decoding only ever makes non-ASCII characters, out of escapes or raw bytes:
// the ASCII of the result is what the input had, less the decoded escapes.
bool AsciiIsASubsequence(std::u16string_view decoded, std::string_view raw) {
  std::size_t at = 0;
  for (const char16_t unit : decoded) {
    if (unit >= 0x80) continue;
    while (at < raw.size() && raw[at] != static_cast<char>(unit)) ++at;
    if (at == raw.size()) return false;
    ++at;
  }
  return true;
}

template <typename Text>
std::size_t CountNuls(const Text& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), 0));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The launcher runs in the desktop's UTF-8 locale.
  if (setlocale(LC_ALL, "C.UTF-8") == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view uri(reinterpret_cast<const char*>(data), size);
  const std::u16string address = browser::AddressFromEngine(uri);

  FUZZ_CHECK(address.size() <= uri.size());
  FUZZ_CHECK(WellFormedUtf16(address));
  FUZZ_CHECK(AsciiIsASubsequence(address, uri));
  bool plainAscii = true;
  for (const char c : uri)
    plainAscii = plainAscii && static_cast<unsigned char>(c) < 0x80 && c != '%';
  if (plainAscii) FUZZ_CHECK(address == std::u16string(uri.begin(), uri.end()));

  // The handlers pass the texts on as C strings: a NUL that no byte of the
  // address put there would cut them short. "%00" must stay an escape.
  const std::string text = browser::AddressToText(OleVariant(address));
  FUZZ_CHECK(CountNuls(address) == CountNuls(uri));
  FUZZ_CHECK(CountNuls(text) == CountNuls(uri));
  const policy::Decision decision = policy::Decide(text, os::kPathSeparator);
  FUZZ_CHECK(CountNuls(decision.localPath) <= CountNuls(uri));
  FUZZ_CHECK(CountNuls(decision.callText) <= CountNuls(uri));
  return 0;
}
