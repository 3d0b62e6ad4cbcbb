// Demo pages of what the host window does for a page beyond showing it: a page
// that stops answering, a file input that accepts some files, a page that
// prints itself while it holds unsaved input, a page that asks to show
// notifications.
#pragma once

#include <string_view>
#include <vector>

#include "BrowserDemos.h"

namespace ostrel::localapp {

namespace routes {
inline constexpr std::string_view kHungDemo = "/demo/hung";
inline constexpr std::string_view kFileChooserDemo = "/demo/file-chooser";
inline constexpr std::string_view kPrintDemo = "/demo/print";
inline constexpr std::string_view kPermissionsDemo = "/demo/permissions";
}  // namespace routes

// Every route of these demos, each a fixed answer.
std::vector<FixedResponse> HostDemoResponses();

}  // namespace ostrel::localapp
