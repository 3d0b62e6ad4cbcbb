/*
 * Turns strings, numbers, lists and name-value pairs into compact JSON text. Larger values are
 * built from the inside out: Object and Array join finished pieces with commas and escape only the
 * member names, so plain text must go through String first.
 */
#include "Json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ostrel::bench::json {

std::string String(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
        // escaped as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string Number(double value) {
  // Infinity becomes null as well, since JSON can write neither.
  if (!std::isfinite(value)) return "null";
  char text[32];
  // Six significant digits: 1234567.8 is written as 1.23457e+06, which is still a valid JSON
  // number.
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string Numbers(const std::vector<double>& values) {
  std::vector<std::string> elements(values.size());
  std::transform(values.begin(), values.end(), elements.begin(), Number);
  return Array(elements);
}

std::string Strings(const std::vector<std::string>& values) {
  std::vector<std::string> elements(values.size());
  std::transform(values.begin(), values.end(), elements.begin(),
                 [](const std::string& value) { return String(value); });
  return Array(elements);
}

std::string Object(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out = "{";
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) out += ',';
    out.append(String(members[i].first)).append(":").append(members[i].second);
  }
  return out + "}";
}

std::string Array(const std::vector<std::string>& elements) {
  std::string out = "[";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += ',';
    out += elements[i];
  }
  return out + "]";
}

}  // namespace ostrel::bench::json
