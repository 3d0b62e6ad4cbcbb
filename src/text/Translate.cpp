/*
 * Looks texts up in the one active catalog, falling back to the English arguments, and fills
 * placeholders in patterns. The catalog pointer is the only shared state; Format works on its
 * arguments alone.
 */
#include "text/Translate.h"

#include <atomic>

namespace text {

namespace {

// Set once at start-up, read from any thread (the copy worker writes texts too).
std::atomic<const Catalog*> activeCatalog{nullptr};

}  // namespace

void UseCatalog(const Catalog* catalog) { activeCatalog.store(catalog); }

const char* Translate(const char* msgid) {
  const Catalog* catalog = activeCatalog.load();
  // An empty msgid is gettext's key for the catalog header, which must not show up as a text.
  if (catalog == nullptr || msgid == nullptr || *msgid == '\0') return msgid;
  const char* found = catalog->Find(msgid);
  return found != nullptr && *found != '\0' ? found : msgid;
}

const char* TranslatePlural(const char* singular, const char* plural, unsigned long count) {
  if (const Catalog* catalog = activeCatalog.load()) {
    const char* found = catalog->FindPlural(singular, plural, count);
    if (found != nullptr && *found != '\0') return found;
  }
  return count == 1 ? singular : plural;
}

std::string Format(std::string_view pattern, std::initializer_list<Placeholder> values) {
  std::string out;
  out.reserve(pattern.size());
  std::size_t at = 0;
  while (at < pattern.size()) {
    const char letter = pattern[at];
    if (letter == '{' && at + 1 < pattern.size() && pattern[at + 1] == '{') {
      out += '{';
      at += 2;
      continue;
    }
    if (letter == '{') {
      const std::size_t end = pattern.find('}', at + 1);
      if (end != std::string_view::npos) {
        const std::string_view name = pattern.substr(at + 1, end - at - 1);
        const Placeholder* value = nullptr;
        for (const Placeholder& candidate : values)
          if (candidate.first == name) value = &candidate;
        if (value != nullptr) {
          // The value is copied without another scan, so braces in it stay literal.
          out += value->second;
          at = end + 1;
          continue;
        }
      }
    }
    // After an unmatched brace the scan goes on right behind it, so "{a {b}" still gets its {b}
    // filled.
    out += letter;
    ++at;
  }
  return out;
}

}  // namespace text
