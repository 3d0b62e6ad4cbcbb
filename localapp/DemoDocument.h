#pragma once

#include <optional>
#include <string>

namespace ostrel::localapp {

// Name with a space and a non-ASCII letter, the two things local-file links must encode.
inline constexpr const char* kDemoDocumentName = "Demo Notiz \xC3\xA4.txt";

struct DemoDocument {
  std::string path;   // absolute, so that it can become a local-file link
  std::string error;  // empty on success
};

// Creates `docsDir` if needed (mode 0700) and writes the demo document into it. Without a
// folder, a per-user one is used that must be a real directory owned by us and closed to
// others, since /tmp is shared.
DemoDocument WriteDemoDocument(const std::optional<std::string>& docsDir);

}  // namespace ostrel::localapp
