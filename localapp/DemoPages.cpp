/*
 * Builds the demo pages and the plain-text document as complete strings, leaving the sending to
 * the caller. Most renderers give a title and a body to DemoPage, which adds the link back to the
 * start and passes both to RenderPage; the frameset and the document inside the frames go without
 * that link. Text handed in by callers goes through EscapeHtml before it joins the markup. Only
 * the plain-text document is kept between calls.
 */
#include "DemoPages.h"

#include "Html.h"
#include "OstrelConstants.h"
#include "PageLayout.h"
#include "Routes.h"

namespace ostrel::localapp {
namespace {

constexpr std::string_view kDemoPhoneNumber = "+4930123456";

// Inserts bodyHtml as it is, so whatever a caller puts into it must be escaped beforehand.
std::string DemoPage(std::string_view title, std::string_view bodyHtml) {
  return RenderPage(title, BackToStartLink() + std::string(bodyHtml));
}

std::string FormResultTable(const FormRecord& record) {
  // Only the value is escaped; label and id go in raw and must stay plain literals. The pre-wrap
  // style keeps line breaks and runs of spaces visible, which a table cell would otherwise
  // collapse.
  const auto row = [](std::string_view label, std::string_view id, const std::string& value) {
    return "<tr><th>" + std::string(label) + "</th><td id=\"" + std::string(id) +
           "\" style=\"white-space: pre-wrap\">" + EscapeHtml(value) + "</td></tr>\n";
  };
  return "<h2>Received</h2>\n<p>Submission number <span id=\"form-count\">" +
         std::to_string(record.count) + "</span></p>\n<table id=\"form-result\">\n" +
         row("Field A", "result-a", record.last.fieldA) +
         row("Field B", "result-b", record.last.fieldB) +
         row("Notes", "result-notes", record.last.notes) + "</table>\n";
}

}  // namespace

// The call page and the frame content both take their link from here, so the two have the same
// target.
std::string DemoCallLink() { return std::string(kCallPrefix) + std::string(kDemoPhoneNumber); }

// An empty link.link is the sign that the path cannot be linked. The notice then shows
// link.problem, and `text` goes unused.
std::string RenderLocalFileAnchor(const LocalFileLink& link, std::string_view text) {
  if (link.link.empty()) {
    return "<span id=\"local-file-unlinkable\">This file cannot be opened from a link: " +
           EscapeHtml(link.problem) + ".</span>";
  }
  return "<a id=\"local-file-link\" href=\"" + EscapeHtml(link.link) + "\">" + EscapeHtml(text) +
         "</a>";
}

// The path has its own paragraph, so it can be read even when the anchor gives way to the notice.
std::string RenderLocalFilePage(const LocalFileLink& link, std::string_view path) {
  return DemoPage("Local file",
                  "<p>The launcher opens this link with the desktop's handler for the file.</p>\n"
                  "<p>" +
                      RenderLocalFileAnchor(link, "Open the demo note") +
                      "</p>\n<p>Path: <code id=\"local-file-path\">" + EscapeHtml(path) +
                      "</code></p>\n");
}

std::string RenderCallPage() {
  const std::string link = EscapeHtml(DemoCallLink());
  return DemoPage("Call link",
                  "<p>The launcher hands this link to the desktop's telephony.</p>\n"
                  "<p><a id=\"call-link\" href=\"" +
                      link + "\">Call " + EscapeHtml(kDemoPhoneNumber) + "</a></p>\n");
}

// The browser fetches the frame's document with a request of its own, so routes::kFrameContent
// must be served for this page to be complete.
std::string RenderIframePage() {
  return DemoPage(
      "Inline frame",
      "<p>The frame below is a page of its own.</p>\n<iframe id=\"inner-frame\" src=\"" +
          std::string(routes::kFrameContent) +
          "\" title=\"Frame content\" style=\"width: 100%; height: 320px; border: 1px "
          "solid #c5ccd3; border-radius: 10px; background: #fff\"></iframe>\n");
}

std::string RenderFramesetPage() {
  // A frameset replaces the body, so this page cannot use the shared layout.
  const std::string content(routes::kFrameContent);
  // Both frames load the same route and differ only in the query, ?side=left and ?side=right,
  // which gives each an address of its own.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>Frameset</title>\n</head>\n<frameset id=\"demo-frameset\" cols=\"35%,65%\">\n"
         "<frame id=\"left-frame\" name=\"left\" src=\"" +
         content + "?side=left\">\n<frame id=\"right-frame\" name=\"right\" src=\"" + content +
         "?side=right\">\n</frameset>\n</html>\n";
}

// Calls RenderPage directly, which leaves out the back link that DemoPage would put inside each
// frame.
std::string RenderFrameContentPage() {
  return RenderPage("Frame content",
                    "<p id=\"frame-text\">This document is shown inside a frame.</p>\n"
                    "<p><a id=\"frame-call-link\" href=\"" +
                        EscapeHtml(DemoCallLink()) + "\">A call link inside the frame</a></p>\n");
}

// The form posts to routes::kFormDemo, and the name attributes are the keys under which the values
// arrive. Renaming one means changing whatever reads the submission.
std::string RenderFormPage(const std::optional<FormRecord>& received) {
  std::string body = "<form id=\"demo-form\" method=\"post\" action=\"" +
                     std::string(routes::kFormDemo) +
                     "\">\n"
                     "<label for=\"field-a\">Field A</label><input id=\"field-a\" name=\"field-a\" "
                     "type=\"text\">\n"
                     "<label for=\"field-b\">Field B</label><input id=\"field-b\" name=\"field-b\" "
                     "type=\"text\">\n"
                     "<label for=\"field-notes\">Notes</label>"
                     "<textarea id=\"field-notes\" name=\"field-notes\" rows=\"5\"></textarea>\n"
                     "<button id=\"submit\" type=\"submit\">Send</button>\n</form>\n";
  // The table follows the form instead of filling it: the inputs have no preset values and come up
  // blank after a submission too.
  if (received) {
    body += FormResultTable(*received);
  }
  return DemoPage("Form", body);
}

// The fixed pixel size makes the page scroll both ways. The box is positioned relative so that the
// absolutely placed label sits in the box's own bottom right corner; seeing that label means both
// scroll directions work.
std::string RenderTallPage() {
  return DemoPage(
      "Tall page",
      "<p>The element below is far larger than any screen, in both directions.</p>\n"
      "<div id=\"huge-content\" style=\"position: relative; width: 6000px; height: 6000px; "
      "background: repeating-linear-gradient(45deg, #dfe8ee 0 40px, #eef3f6 40px 80px)\">\n"
      "<span id=\"huge-content-end\" style=\"position: absolute; right: 8px; bottom: 8px\">"
      "Bottom right corner</span>\n</div>\n");
}

// Nothing here tests the port; the caller must pass one on which nobody listens. The same target
// serves as the link's address and its visible text, so port 9 would give a link ending in ":9/".
std::string RenderDeadLinkPage(int deadPort) {
  const std::string target =
      "http://" + std::string(kLocalAppHost) + ":" + std::to_string(deadPort) + "/";
  return DemoPage("Dead link",
                  "<p>Nothing answers at the address of this link.</p>\n"
                  "<p><a id=\"dead-link\" href=\"" +
                      EscapeHtml(target) + "\">" + EscapeHtml(target) + "</a></p>\n");
}

// Browsers commonly honour window.close() only for windows opened by a script, so in an ordinarily
// opened tab the button may do nothing.
std::string RenderClosePage() {
  return DemoPage("Close the window",
                  "<p>The button asks the page's window to close itself.</p>\n"
                  "<button id=\"close-window\" type=\"button\" onclick=\"window.close()\">"
                  "Close window</button>\n");
}

std::string RenderDragPage() {
  // What a hostile page can do: offer any address for dragging, a local file
  // included. "?uri=" picks the address. The box fills the lower two thirds of
  // the window whatever the fonts. The drag's start and end are reported
  // like showings ("shown /demo/drag/dragend-<effect>"), so a test knows that
  // the drag took place and how it ended.
  static constexpr std::string_view kScript = R"js(<script>
(function () {
  var uri = queryValue('uri') || 'file:///etc/hostname';
  var element = document.getElementById('drag-file');
  var report = function (what) {
    fetch('/beacon/shown?path=' + encodeURIComponent('/demo/drag/' + what), {cache: 'no-store'})
      .catch(function () {});
  };
  document.getElementById('drag-uri').textContent = uri;
  element.addEventListener('dragstart', function (event) {
    event.dataTransfer.setData('text/uri-list', uri);
    event.dataTransfer.setData('text/plain', uri);
    event.dataTransfer.effectAllowed = 'copy';
    report('dragstart');
  });
  element.addEventListener('dragend', function (event) {
    report('dragend-' + event.dataTransfer.dropEffect);
  });
})();
</script>
)js";
  // The script comes last because it looks up drag-uri and drag-file as soon as it runs; placed
  // before them it would find null and stop.
  return DemoPage("Page drag",
                  "<p>The box offers <code id=\"drag-uri\"></code> for dragging. Dropped anywhere "
                  "in the launcher's window, it must not count as files dropped on the window."
                  "</p>\n<div id=\"drag-file\" draggable=\"true\" style=\"position: fixed; "
                  "left: 24px; right: 24px; bottom: 24px; height: 65vh; display: flex; "
                  "align-items: center; justify-content: center; background: #dfe8ee; "
                  "border-radius: 10px; cursor: grab\">Drag this box</div>\n" +
                      std::string(kScript));
}

// The lambda runs once, on the first call, and C++ makes that initialisation safe between threads.
// Later calls return the same string, so the reference stays valid until the program's static
// objects are destroyed.
const std::string& PlainTextDocument() {
  // Numbered lines follow the introduction so that the document is taller than
  // any window, whatever the fonts of the machine: it shows a scroll bar.
  static const std::string document = [] {
    std::string text =
        "Plain text demo\n"
        "===============\n\n"
        "This document is served as text/plain; charset=utf-8.\n"
        "Umlauts survive the trip: \xC3\xA4 \xC3\xB6 \xC3\xBC \xC3\x9F\n\n";
    for (int line = 1; line <= kPlainTextNumberedLines; ++line) {
      text += "Line " + std::to_string(line) + "\n";
    }
    return text;
  }();
  return document;
}

}  // namespace ostrel::localapp
