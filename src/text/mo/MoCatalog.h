// A compiled catalog (.mo, as msgfmt writes it) read from memory, for the
// platforms without gettext. Everything in it is checked before it is used: a
// catalog that is cut short, points past its end or is not UTF-8 is refused
// as a whole, and the texts stay English.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "text/Translate.h"
#include "text/mo/PluralRule.h"

namespace text {

class MoCatalog : public Catalog {
 public:
  // The catalog in `bytes` (copied); nullopt, with the reason in `error` when
  // given, when they are not a whole, sound catalog.
  static std::optional<MoCatalog> Read(std::string_view bytes, std::string* error = nullptr);

  const char* Find(const char* msgid) const override;
  const char* FindPlural(const char* singular, const char* plural,
                         unsigned long count) const override;
  std::size_t Size() const { return entries_.size(); }

 private:
  MoCatalog() = default;
  // Fills entries_ from bytes_; false, with the reason, when bytes_ is unsound.
  bool Index(std::string* error);

  // Shared, so that copies and moves keep the texts where entries_ points.
  std::shared_ptr<const std::string> bytes_;
  // The English (a plural entry's singular) to the translation's forms,
  // separated by NUL; both point into bytes_.
  std::unordered_map<std::string_view, std::string_view> entries_;
  std::optional<PluralRule> rule_;
};

}  // namespace text
