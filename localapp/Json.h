#pragma once

#include <string>
#include <string_view>

namespace ostrel::localapp {

// A JSON string literal, quotes included. Form input reaches us from arbitrary clients, so
// bytes that are not valid UTF-8 become U+FFFD to keep the document parseable.
std::string JsonString(std::string_view text);

}  // namespace ostrel::localapp
