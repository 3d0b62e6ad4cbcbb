#include "browser/AddressForm.h"

#include <optional>

#include "browser/Variant.h"
#include "os/AnsiText.h"
#include "text/Unicode.h"

namespace browser {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of an escape "%XY" at `at`, if there is one.
std::optional<unsigned char> EscapedByte(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != '%') return std::nullopt;
  const int high = HexValue(text[at + 1]);
  const int low = HexValue(text[at + 2]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<unsigned char>(high * 16 + low);
}

// Length of a UTF-8 sequence by its lead byte, 0 for a byte that leads none.
int SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes one well-formed UTF-8 character from `bytes` (no overlongs, no
// surrogates, nothing above U+10FFFF).
std::optional<char32_t> DecodeUtf8(const unsigned char* bytes, int length) {
  char32_t cp = bytes[0] & (0xFF >> (length + 1));
  for (int i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (bytes[i] & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

}  // namespace

std::u16string AddressFromEngine(std::string_view uri) {
  std::u16string out;
  out.reserve(uri.size());
  std::size_t i = 0;
  while (i < uri.size()) {
    const auto c = static_cast<unsigned char>(uri[i]);
    if (c == '%') {
      // A run of escapes that spells one non-ASCII UTF-8 character.
      if (auto lead = EscapedByte(uri, i); lead && SequenceLength(*lead) > 0) {
        const int length = SequenceLength(*lead);
        unsigned char bytes[4] = {*lead, 0, 0, 0};
        bool complete = true;
        for (int k = 1; k < length && complete; ++k) {
          auto next = EscapedByte(uri, i + 3 * k);
          complete = next.has_value();
          if (complete) bytes[k] = *next;
        }
        if (complete) {
          if (auto cp = DecodeUtf8(bytes, length)) {
            text::AppendUtf16(out, *cp);
            i += 3 * static_cast<std::size_t>(length);
            continue;
          }
        }
      }
      out.push_back(u'%');
      ++i;
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++i;
      continue;
    }
    // Raw UTF-8 in the engine's text (it should escape it, but may not).
    const int length = SequenceLength(c);
    if (length > 0 && i + length <= uri.size()) {
      if (auto cp = DecodeUtf8(reinterpret_cast<const unsigned char*>(uri.data() + i), length)) {
        text::AppendUtf16(out, *cp);
        i += static_cast<std::size_t>(length);
        continue;
      }
    }
    out.push_back(u'\uFFFD');
    ++i;
  }
  return out;
}

std::string AddressToText(const OleVariant& url) {
  if (url.IsEmpty()) return {};
  return os::WideToAnsi(url.Text());
}

}  // namespace browser
