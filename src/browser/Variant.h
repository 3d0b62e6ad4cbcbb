// The variant in which the browser's events carry their arguments. The program
// only ever reads wide text from it, held by value or by reference.
#pragma once

#include <string>
#include <variant>

class OleVariant {
 public:
  OleVariant() = default;
  explicit OleVariant(std::u16string text) : value_(std::move(text)) {}
  // Refers to text that outlives the variant.
  static OleVariant ByRef(const std::u16string* text) {
    OleVariant v;
    v.value_ = text;
    return v;
  }

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
  // The wide text it holds or refers to; empty text for an empty variant.
  std::u16string Text() const {
    if (const auto* text = std::get_if<std::u16string>(&value_)) return *text;
    if (const auto* ref = std::get_if<const std::u16string*>(&value_))
      return *ref != nullptr ? **ref : std::u16string();
    return {};
  }

 private:
  std::variant<std::monostate, std::u16string, const std::u16string*> value_;
};
