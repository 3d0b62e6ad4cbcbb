// Demo pages that try to hold the user: script dialogs one after another, a
// script that never ends, and
// a click that asks for a flood of windows and for addresses the desktop would
// open with other programs.
#pragma once

#include <string_view>
#include <vector>

#include "BrowserDemos.h"

namespace ostrel::localapp {

namespace routes {
inline constexpr std::string_view kDialogsDemo = "/demo/dialogs";
inline constexpr std::string_view kDialogsForeverDemo = "/demo/dialogs/forever";
inline constexpr std::string_view kBusyDemo = "/demo/dialogs/busy";
inline constexpr std::string_view kWindowFloodDemo = "/demo/window-flood";
}  // namespace routes

std::vector<FixedResponse> DialogDemoResponses();

}  // namespace ostrel::localapp
