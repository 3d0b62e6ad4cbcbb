#pragma once

#include <string>
#include <string_view>

namespace ostrel::localapp {

// The page for a 4xx or 5xx answer; `message` is plain text.
std::string RenderErrorPage(int status, std::string_view message);

}  // namespace ostrel::localapp
