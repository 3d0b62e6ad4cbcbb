/*
 * Filters a suggested name byte by byte down to one plain file name, then shortens it in bytes,
 * not characters, so the limit applies to what the filter left.
 */
#include "browser/webkitgtk/DownloadName.h"

namespace browser::webkitgtk {
namespace {

// A longer "extension" is part of the name and may be cut like the rest.
constexpr std::size_t kLongestExtension = 16;

// Bytes 0x80 to 0xBF continue a UTF-8 character: in C3 A9 a cut before A9 moves back to C3.
bool ContinuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `text` cut to at most `bytes` bytes, never inside a UTF-8 character.
std::string_view CutAtCharacter(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t cut = bytes;
  while (cut > 0 && ContinuesCharacter(text[cut])) --cut;
  return text.substr(0, cut);
}

}  // namespace

std::string FitDownloadName(std::string_view name) {
  if (name.size() <= kLongestDownloadName) return std::string(name);
  std::string_view extension;
  const auto dot = name.find_last_of('.');
  // The dot counts in the length, and a name's first character never starts an extension.
  if (dot != std::string_view::npos && dot > 0 && name.size() - dot <= kLongestExtension)
    extension = name.substr(dot);
  const std::string_view stem = name.substr(0, name.size() - extension.size());
  // The limit is 255 - 11 = 244 bytes, so ".pdf" leaves 240 for the stem.
  std::string fitted(CutAtCharacter(stem, kLongestDownloadName - extension.size()));
  while (!fitted.empty() && fitted.back() == ' ') fitted.pop_back();
  if (fitted.empty()) return std::string(CutAtCharacter(name, kLongestDownloadName));
  return fitted + std::string(extension);
}

std::string DownloadName(std::string_view suggested) {
  const auto separator = suggested.find_last_of("/\\");
  if (separator != std::string_view::npos) suggested.remove_prefix(separator + 1);
  std::string name;
  for (const char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    // Tested while nothing has been kept yet, so ".. a.txt" becomes "a.txt" and ".." ends up
    // empty.
    if (name.empty() && (c == '.' || c == ' ')) continue;
    name += c;
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? "download" : FitDownloadName(name);
}

}  // namespace browser::webkitgtk
