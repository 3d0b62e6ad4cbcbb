// The rule that picks a plural form, as a catalog's header writes it
// ("Plural-Forms: nplurals=2; plural=(n != 1);"): a C expression over n.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace text {

class PluralRule {
 public:
  // The rule of the header `header` (a catalog's entry for the empty msgid);
  // nullopt when it has none or it cannot be read.
  static std::optional<PluralRule> FromHeader(std::string_view header);
  // The rule `expression`, allowing forms 0 .. forms-1; nullopt when it cannot be read.
  static std::optional<PluralRule> Parse(std::string_view expression, unsigned long forms);

  // The form for `n`; a value past the last form gives the last.
  unsigned long FormFor(unsigned long n) const;
  unsigned long Forms() const { return forms_; }

  struct Node;

 private:
  PluralRule(std::shared_ptr<const Node> root, unsigned long forms)
      : root_(std::move(root)), forms_(forms) {}
  std::shared_ptr<const Node> root_;
  unsigned long forms_ = 2;
};

}  // namespace text
