/*
 * Matches header values whatever their letter case, cutting parameters and blanks off a
 * disposition first.
 */
#include "browser/webkitgtk/PageTypes.h"

#include <cctype>

namespace browser::webkitgtk {
namespace {

// Only `text` is folded, so `lower` must already be in lower case.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

// HTTP's blanks: what the engine trims around a header's parts.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// Expects the bare type: "text/html; charset=utf-8" differs in length and gives false.
bool IsMarkupPageType(std::string_view mimeType) {
  return EqualsIgnoringCase(mimeType, "text/html") ||
         EqualsIgnoringCase(mimeType, "application/xhtml+xml");
}

bool IsAttachmentDisposition(std::string_view contentDisposition) {
  // "Attachment ; filename=a" is cut to "Attachment " and trimmed, which matches; without a ";"
  // the whole value is compared.
  return EqualsIgnoringCase(Trimmed(contentDisposition.substr(0, contentDisposition.find(';'))),
                            "attachment");
}

}  // namespace browser::webkitgtk
