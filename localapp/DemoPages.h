#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "FormRecord.h"
#include "LocalFileLink.h"

namespace ostrel::localapp {

// "callto:" and a number, the kind of link the launcher hands to the desktop's telephony.
std::string demoCallLink();

// The anchor `local-file-link` with `text`, or, for a path that cannot be linked, the notice
// `local-file-unlinkable` saying why.
std::string renderLocalFileAnchor(const LocalFileLink& link, std::string_view text);
std::string renderLocalFilePage(const LocalFileLink& link, std::string_view path);
std::string renderCallPage();
std::string renderIframePage();
std::string renderFramesetPage();
std::string renderFrameContentPage();
// With a record, the page also shows what the last submission carried.
std::string renderFormPage(const std::optional<FormRecord>& received);
std::string renderTallPage();
std::string renderDeadLinkPage(int deadPort);
std::string renderClosePage();
std::string renderDragPage();
// Lines after the plain-text document's introduction.
inline constexpr int kPlainTextNumberedLines = 200;
const std::string& plainTextDocument();

}  // namespace ostrel::localapp
