#pragma once

#include <string>
#include <string_view>

namespace ostrel::localapp {

// "/" greets with an in-page pop-up; the launcher opens "/?nopopup", which leaves it out.
std::string renderStartPage(bool showWelcomePopup, std::string_view localFileLink);

}  // namespace ostrel::localapp
