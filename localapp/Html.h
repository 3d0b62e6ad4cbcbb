#pragma once

#include <string>
#include <string_view>

namespace ostrel::localapp {

// Makes text safe both between tags and inside double- or single-quoted attributes.
std::string EscapeHtml(std::string_view text);

}  // namespace ostrel::localapp
