// Compiled catalogs (.mo) made in memory, for tests of the reader: a sound one
// from a list of entries, which a test may then cut or bend.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace text::test {

struct MoEntry {
  std::string original;     // a plural entry: singular, NUL, plural
  std::string translation;  // a plural entry: the forms, NUL between them
};

inline void PutWord(std::string& bytes, std::size_t at, std::uint32_t word, bool bigEndian) {
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? 24 - 8 * i : 8 * i;
    bytes[at + i] = static_cast<char>((word >> shift) & 0xFF);
  }
}

// The entries must be sorted by `original`, as msgfmt writes them.
inline std::string MoBytes(const std::vector<MoEntry>& entries, bool bigEndian = false) {
  const std::size_t count = entries.size();
  const std::size_t originals = 28;
  const std::size_t translations = originals + 8 * count;
  std::string bytes(translations + 8 * count, '\0');
  PutWord(bytes, 0, 0x950412de, bigEndian);
  PutWord(bytes, 4, 0, bigEndian);
  PutWord(bytes, 8, static_cast<std::uint32_t>(count), bigEndian);
  PutWord(bytes, 12, static_cast<std::uint32_t>(originals), bigEndian);
  PutWord(bytes, 16, static_cast<std::uint32_t>(translations), bigEndian);
  auto add = [&](std::size_t table, std::size_t i, const std::string& text) {
    PutWord(bytes, table + 8 * i, static_cast<std::uint32_t>(text.size()), bigEndian);
    PutWord(bytes, table + 8 * i + 4, static_cast<std::uint32_t>(bytes.size()), bigEndian);
    bytes += text;
    bytes += '\0';
  };
  for (std::size_t i = 0; i < count; ++i) add(originals, i, entries[i].original);
  for (std::size_t i = 0; i < count; ++i) add(translations, i, entries[i].translation);
  return bytes;
}

inline std::string Header(const std::string& pluralForms = "nplurals=2; plural=(n != 1);") {
  return "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: " + pluralForms + "\n";
}

}  // namespace text::test
