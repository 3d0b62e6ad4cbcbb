#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "FormRecord.h"
#include "LocalFileLink.h"

namespace ostrel::localapp {

// "callto:" and a number, the kind of link the launcher hands to the desktop's telephony.
std::string DemoCallLink();

// The anchor `local-file-link` with `text`, or, for a path that cannot be linked, the notice
// `local-file-unlinkable` saying why.
std::string RenderLocalFileAnchor(const LocalFileLink& link, std::string_view text);
std::string RenderLocalFilePage(const LocalFileLink& link, std::string_view path);
std::string RenderCallPage();
std::string RenderIframePage();
std::string RenderFramesetPage();
std::string RenderFrameContentPage();
// With a record, the page also shows what the last submission carried.
std::string RenderFormPage(const std::optional<FormRecord>& received);
std::string RenderTallPage();
std::string RenderDeadLinkPage(int deadPort);
std::string RenderClosePage();
std::string RenderDragPage();
// Lines after the plain-text document's introduction.
inline constexpr int kPlainTextNumberedLines = 200;
const std::string& PlainTextDocument();

}  // namespace ostrel::localapp
