#pragma once

#include <string>
#include <string_view>

#include "LocalFileLink.h"

namespace ostrel::localapp {

// "/" greets with an in-page pop-up; the launcher opens "/?nopopup", which leaves it out.
std::string RenderStartPage(bool showWelcomePopup, const LocalFileLink& demoDocumentLink);

}  // namespace ostrel::localapp
