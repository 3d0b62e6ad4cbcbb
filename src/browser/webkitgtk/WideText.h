#pragma once

#include <string>
#include <string_view>

namespace browser::webkitgtk {

// UTF-16 to UTF-8 for the engine; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

}  // namespace browser::webkitgtk
