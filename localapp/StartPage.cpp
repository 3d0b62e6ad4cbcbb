/*
 * Renders the start page as one string: a card for each demo, two links for the desktop, the
 * optional greeting and a script that reports the first paint. DemoCards turns the constant table
 * kDemoEntries into markup, and RenderStartPage puts the parts in order and hands them to
 * RenderPage. Nothing is kept between calls.
 */
#include "StartPage.h"

#include <array>

#include "BrowserDemos.h"
#include "DemoPages.h"
#include "Html.h"
#include "PageLayout.h"
#include "Routes.h"

namespace ostrel::localapp {
namespace {

// The views own nothing, so they must refer to text that lasts, such as literals. DemoCards
// escapes the path alone; the other three go into the markup as they are and must be valid HTML
// already.
struct DemoEntry {
  std::string_view path;
  std::string_view linkId;
  std::string_view title;
  std::string_view description;
};

// The cards appear in this order, and the array's size is deduced, so a new card takes just one
// more entry. An entry registers no route.
constexpr std::array kDemoEntries = {
    DemoEntry{routes::kImport, "link-import", "Imported files",
              "Files dropped onto the launcher, newest first."},
    DemoEntry{routes::kLocalFileDemo, "link-local-file", "Local file",
              "A link to a note on this computer."},
    DemoEntry{routes::kCallDemo, "link-call", "Call link", "A callto: link."},
    DemoEntry{routes::kIframeDemo, "link-iframe", "Inline frame", "A page inside a page."},
    DemoEntry{routes::kFramesetDemo, "link-frameset", "Frameset", "Two frames side by side."},
    DemoEntry{routes::kFormDemo, "link-form", "Form", "Fields, a text area and a submit button."},
    DemoEntry{routes::kTallDemo, "link-tall", "Tall page", "Far larger than the screen."},
    DemoEntry{routes::kDeadLinkDemo, "link-dead-link", "Dead link",
              "A link to an address where nothing answers."},
    DemoEntry{routes::kCloseDemo, "link-close", "Close the window", "A page that closes itself."},
    DemoEntry{routes::kPlainTextDemo, "link-plain-text", "Plain text", "A text/plain document."},
    DemoEntry{routes::kDragDemo, "link-drag", "Page drag",
              "An element that offers a local file for dragging."},
    DemoEntry{routes::kPageKeptDemo, "link-page-kept", "Links for other programs",
              "Call links that leave the page as it is."},
    DemoEntry{routes::kDownloadDemo, "link-download", "Downloads", "Files offered for saving."},
    DemoEntry{routes::kNewWindowDemo, "link-new-window", "New windows",
              "A written window, a target=_blank link, another site."},
};

// The html delimiter is needed: the onclick code contains a closing parenthesis followed by a
// quote, which would end a plain raw string early. OK removes the whole overlay from the document
// rather than hiding it.
constexpr std::string_view kWelcomePopup =
    R"html(<div id="welcome-popup" class="overlay" role="dialog" aria-modal="true" aria-labelledby="welcome-title">
<div class="popup">
<h2 id="welcome-title">Welcome</h2>
<p>This greeting appears when the start page is opened without <code>?nopopup</code>.</p>
<button id="welcome-popup-close" type="button" onclick="var p = document.getElementById('welcome-popup'); p.parentNode.removeChild(p)">OK</button>
</div>
</div>
)html";

// Two animation frames after load, the first frame has been handed to the compositor; the
// server stamps the arrival so the launcher can measure its start-up up to a painted page.
std::string FirstPaintScript() {
  // The beacon path lands inside a single-quoted script string, so it must contain no such quote.
  // With no-store a reload is reported again.
  return "<script>\n"
         "window.addEventListener('load', function () {\n"
         "  requestAnimationFrame(function () {\n"
         "    requestAnimationFrame(function () {\n"
         "      fetch('" +
         std::string(routes::kFirstPaintBeacon) +
         "', {cache: 'no-store'}).catch(function () {});\n"
         "    });\n"
         "  });\n"
         "});\n"
         "</script>\n";
}

std::string DemoCards() {
  std::string cards = "<ul class=\"cards\">\n";
  for (const DemoEntry& entry : kDemoEntries) {
    cards += "<li class=\"card\"><a id=\"" + std::string(entry.linkId) + "\" href=\"" +
             EscapeHtml(entry.path) + "\">" + std::string(entry.title) + "</a><p>" +
             std::string(entry.description) + "</p></li>\n";
  }
  return cards + "</ul>\n";
}

}  // namespace

std::string RenderStartPage(bool showWelcomePopup, const LocalFileLink& demoDocumentLink) {
  std::string body = "<h2>Demo pages</h2>\n" + DemoCards();
  body += "<h2>Links for the desktop</h2>\n<ul class=\"cards\">\n";
  body += "<li class=\"card\">" + RenderLocalFileAnchor(demoDocumentLink, "Demo note") +
          "<p>Opens a file on this computer.</p></li>\n";
  // The id call-link is distinct from link-call, the card that leads to a demo page.
  body += "<li class=\"card\"><a id=\"call-link\" href=\"" + EscapeHtml(DemoCallLink()) +
          "\">Call</a><p>Starts a phone call.</p></li>\n</ul>\n";
  if (showWelcomePopup) {
    body += kWelcomePopup;
  }
  // Added with or without the greeting, so both forms of the page report their first paint.
  body += FirstPaintScript();
  return RenderPage("Start", body);
}

}  // namespace ostrel::localapp
