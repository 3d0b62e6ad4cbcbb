#pragma once

#include <string>
#include <string_view>

namespace ostrel::localapp {

// A complete HTML document with the shared inline style sheet; nothing is loaded from
// elsewhere, so pages render the same without any network. `title` is escaped here,
// `bodyHtml` must already be safe.
std::string RenderPage(std::string_view title, std::string_view bodyHtml);

// A link back to the start page that does not bring the greeting up again.
std::string BackToStartLink();

}  // namespace ostrel::localapp
