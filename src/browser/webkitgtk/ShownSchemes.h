// Which addresses the engine can show itself. Any other address (a "callto:"
// link, say) only gives the engine's error page in place of the page the user
// was on; the program has been told of it already and hands it to the desktop.
#pragma once

#include <string_view>

namespace browser::webkitgtk {

// True when `uri`'s scheme is one the engine loads as a page: http, https,
// file, data, about, blob (any capitals). False for a missing or another scheme.
bool EngineShowsAddress(std::string_view uri);

}  // namespace browser::webkitgtk
