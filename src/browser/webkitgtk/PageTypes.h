// What a response to a navigation makes of the page that shows it, read from
// its headers the way the engine reads them.
#pragma once

#include <string_view>

namespace browser::webkitgtk {

// Only these types (in any case) make a document of the page's own markup, with
// a body to present; for any other the engine makes a document of its own
// (plain text, a picture) or none.
bool IsMarkupPageType(std::string_view mimeType);

// A Content-Disposition of "attachment" (before any parameter, in any case,
// blanks around it aside): the engine downloads the response, whatever its
// type, and the page in view stays.
bool IsAttachmentDisposition(std::string_view contentDisposition);

}  // namespace browser::webkitgtk
