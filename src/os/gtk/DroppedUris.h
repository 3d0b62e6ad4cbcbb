#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os::gtk {

// The files on this machine that a dropped "text/uri-list" names, in the list's
// order, as file names in the file system's own bytes. Only `file:` addresses
// count, and only those without a host or naming "localhost" or `hostName`
// (compared without regard to case): `file://otherhost/etc/passwd` names a file
// of another machine, not this one's /etc/passwd. Everything else in the list
// (web addresses, malformed addresses, an encoded NUL or "/") is left out.
std::vector<std::string> LocalFilesIn(const std::vector<std::string>& uris,
                                      std::string_view hostName);

}  // namespace os::gtk
