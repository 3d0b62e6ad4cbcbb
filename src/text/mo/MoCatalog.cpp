/*
 * Turns the bytes of a compiled catalog into a table of English texts and their translations. Read
 * copies the bytes, and Index checks the header, the tables and each string before storing views
 * into that copy, along with the plural rule. Find and FindPlural then just look up; the pointers
 * they return lead into the copy and last as long as it does. The first unsound entry makes Read
 * drop the whole catalog.
 */
#include "text/mo/MoCatalog.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace text {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::size_t kHeaderSize = 28;

// Reads the catalog's 32-bit words in its own byte order.
class Words {
 public:
  Words(std::string_view bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}
  std::optional<std::uint32_t> At(std::uint64_t offset) const {
    // The 64-bit offset keeps this sum from wrapping for offsets built from the file's 32-bit
    // words.
    if (offset + 4 > bytes_.size()) return std::nullopt;
    std::uint32_t word = 0;
    std::memcpy(&word, bytes_.data() + offset, 4);
    // Reverses the four bytes: 0xde120495 becomes 0x950412de.
    if (swapped_)
      word = (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
    return word;
  }

 private:
  std::string_view bytes_;
  bool swapped_;
};

bool Fail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

bool IsUtf8Header(std::string_view header) {
  const std::size_t at = header.find("charset=");
  if (at == std::string_view::npos) return true;  // no charset: msgfmt's default is ASCII
  std::string_view charset = header.substr(at + 8);
  charset = charset.substr(0, charset.find_first_of(" ;\n"));
  std::string lower(charset);
  for (char& letter : lower)
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  // ASCII is accepted because it is a subset of UTF-8.
  return lower == "utf-8" || lower == "utf8" || lower == "ascii" || lower == "us-ascii";
}

}  // namespace

std::optional<MoCatalog> MoCatalog::Read(std::string_view bytes, std::string* error) {
  MoCatalog catalog;
  catalog.bytes_ = std::make_shared<const std::string>(bytes);
  if (!catalog.Index(error)) return std::nullopt;
  return catalog;
}

bool MoCatalog::Index(std::string* error) {
  const std::string_view bytes(*bytes_);
  // This also lets the words at 4 to 16 be dereferenced below without a test.
  if (bytes.size() < kHeaderSize) return Fail(error, "shorter than a catalog's header");
  std::uint32_t magic = 0;
  std::memcpy(&magic, bytes.data(), 4);
  bool swapped = false;
  if (magic != kMagic) {
    swapped = true;
    // The number read backwards means the file was written in the other byte order.
    if (Words(bytes, true).At(0) != kMagic) return Fail(error, "not a compiled catalog");
  }
  const Words words(bytes, swapped);
  const std::uint32_t revision = *words.At(4);
  // The upper half is the major revision; 0 and 1 pass, whatever the minor one is.
  if ((revision >> 16) > 1) return Fail(error, "a catalog revision this reader does not know");
  const std::uint64_t count = *words.At(8);
  const std::uint64_t originals = *words.At(12);
  const std::uint64_t translations = *words.At(16);
  // In 64 bits neither product nor sum can wrap. Each table entry is a length and an offset, 8
  // bytes together.
  if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size())
    return Fail(error, "its tables run past its end");

  // A string of the table at `table`, entry `i`: inside the catalog and ended by NUL.
  auto textAt = [&](std::uint64_t table, std::uint64_t i) -> std::optional<std::string_view> {
    const auto length = words.At(table + i * 8);
    const auto offset = words.At(table + i * 8 + 4);
    if (!length || !offset) return std::nullopt;
    const std::uint64_t end = std::uint64_t{*offset} + *length;
    // The NUL must lie inside too: length 5 at offset 100 needs byte 105 to exist and be zero.
    // Find hands out plain C strings that rely on it.
    if (end >= bytes.size() || bytes[end] != '\0') return std::nullopt;
    return bytes.substr(*offset, *length);
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto original = textAt(originals, i);
    const auto translation = textAt(translations, i);
    if (!original || !translation)
      return Fail(error, "entry " + std::to_string(i) + " points past its end");
    // A plural entry is keyed by its singular, the part before the first NUL.
    const std::string_view key = original->substr(0, original->find('\0'));
    if (key.empty()) {
      // The catalog's header: its character set and its plural rule.
      if (!IsUtf8Header(*translation)) return Fail(error, "not written in UTF-8");
      rule_ = PluralRule::FromHeader(*translation);
      continue;
    }
    // The translation keeps all its forms, NULs included; a repeated key keeps its first entry.
    entries_.emplace(key, *translation);
  }
  return true;
}

const char* MoCatalog::Find(const char* msgid) const {
  if (msgid == nullptr) return nullptr;
  const auto found = entries_.find(std::string_view(msgid));
  if (found == entries_.end() || found->second.empty()) return nullptr;
  return found->second.data();  // the first form ends at its NUL
}

const char* MoCatalog::FindPlural(const char* singular, const char*, unsigned long count) const {
  if (singular == nullptr) return nullptr;
  const auto found = entries_.find(std::string_view(singular));
  if (found == entries_.end()) return nullptr;
  // Without a readable rule the catalog's forms cannot be told apart.
  if (!rule_) return nullptr;
  unsigned long form = rule_->FormFor(count);
  std::string_view forms = found->second;
  // Skips one form per step: in "Datei", NUL, "Dateien", form 1 drops six characters and leaves
  // "Dateien".
  while (form > 0) {
    const std::size_t end = forms.find('\0');
    if (end == std::string_view::npos) return nullptr;  // fewer forms than the rule says
    forms.remove_prefix(end + 1);
    --form;
  }
  return forms.empty() ? nullptr : forms.data();
}

}  // namespace text
