#pragma once

#include <string>
#include <string_view>

namespace ostrel::localapp {

// The link under which the launcher expects a local file: the pseudo-host prefix followed by
// the absolute path, each byte a browser would escape percent-encoded (UTF-8 for non-ASCII),
// so a leading "/" of the path yields two slashes after the host.
std::string localFileLink(std::string_view absolutePath);

}  // namespace ostrel::localapp
