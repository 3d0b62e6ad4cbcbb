/*
 * Turns arbitrary bytes into a JSON string literal. JsonString walks the text one UTF-8 sequence
 * at a time: Utf8SequenceLength decides whether the next bytes are well formed, and they are then
 * copied, escaped or replaced.
 */
#include "Json.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel::localapp {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 if there is none.
std::size_t Utf8SequenceLength(std::string_view text) {
  // Reads the first byte unchecked, so the text must not be empty; the loop in JsonString sees to
  // that.
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 0;
  std::uint32_t codePoint = 0;
  if (lead < 0x80) {
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) {
      return 0;
    }
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // Indexed by sequence length, to reject characters written longer than needed: C0 AF decodes to
  // 0x2F, below the 0x80 that two bytes must reach.
  constexpr std::array<std::uint32_t, 5> kSmallestForLength = {0, 0, 0x80, 0x800, 0x10000};
  const bool overlong = codePoint < kSmallestForLength[length];
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return (overlong || surrogate || codePoint > 0x10FFFF) ? 0 : length;
}

void AppendControlEscape(std::string& out, char c) {
  switch (c) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    default:
      break;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  const auto value = static_cast<std::uint8_t>(c);
  out += "\\u00";
  out += kHex[value >> 4];
  out += kHex[value & 0x0F];
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      out += kReplacementCharacter;
      // Skips a single byte, so a valid character right after a broken sequence survives: E2 82 41
      // gives two replacement characters, then "A".
      text.remove_prefix(1);
      continue;
    }
    const char c = text[0];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<std::uint8_t>(c) < 0x20) {
      AppendControlEscape(out, c);
    } else {
      out += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  out += '"';
  return out;
}

}  // namespace ostrel::localapp
