#pragma once

#include <string>
#include <string_view>

namespace ostrel::localapp {

struct LocalFileLink {
  std::string link;     // empty when the path cannot be linked
  std::string problem;  // why not, for the page to say; empty when linked
};

// The link under which the launcher opens a local file: the pseudo-host prefix followed by
// the absolute path, written so that the launcher reads back exactly the path's bytes.
//
// The launcher takes the address as the browser engine reports it, turns escaped UTF-8
// sequences of non-ASCII characters into those characters, and then only "%20" into a space;
// everything else, query and fragment included, is taken literally. So spaces and non-ASCII
// characters are escaped here, and every other byte is written as it is: "%", "#" and "?"
// included. A path is refused when its address could not carry it: bytes the engine escapes
// or drops ('"', '<', '>', '`', control characters, and depending on where they stand '{',
// '}', '\' and '\''), bytes that are no UTF-8, text the launcher would decode ("%20", escaped
// UTF-8), "." and ".." segments, which the engine resolves, and the launcher's own markers.
LocalFileLink MakeLocalFileLink(std::string_view absolutePath);

}  // namespace ostrel::localapp
