/*
 * Builds the pages and files with which a browser window's handling of links, downloads, new
 * windows and keys can be tried out. BrowserDemoResponses ties each route to a content type, a
 * disposition and a body, and the HTML bodies come from the Render functions, which put their
 * parts together with DemoPage and Link. Most of the page scripts tell what happened by fetching
 * /beacon/shown with a path that names the event. Links and responses use the same route
 * constants, so the two can't drift apart.
 */
#include "BrowserDemos.h"

#include "DemoPages.h"
#include "Html.h"
#include "OstrelConstants.h"
#include "PageLayout.h"
#include "Routes.h"

namespace ostrel::localapp {
namespace {

constexpr std::string_view kHtmlType = "text/html; charset=utf-8";

// bodyHtml is added as markup, without escaping, so a caller has to escape any plain text it puts
// in.
std::string DemoPage(std::string_view title, std::string_view bodyHtml) {
  return RenderPage(title, BackToStartLink() + std::string(bodyHtml));
}

// Only href is escaped; id, text and extra go in as they are. extra follows the closing quote of
// href directly, so it must begin with a space, as " target=\"_blank\"" does.
std::string Link(std::string_view id, std::string_view href, std::string_view text,
                 std::string_view extra = {}) {
  return "<p><a id=\"" + std::string(id) + "\" href=\"" + EscapeHtml(href) + "\"" +
         std::string(extra) + ">" + std::string(text) + "</a></p>\n";
}

// After a click on any link the page reports, 1.5 s later, that its scripts still
// run, with the history's length before and after: a page replaced by the
// engine's error page, or a history entry added, shows in the report.
std::string RenderPageKeptPage() {
  // The same call address behind the local-file prefix, so that the two links on the page differ
  // in nothing but that prefix.
  const std::string localFileCall = std::string(kLocalFilePrefix) + DemoCallLink();
  // The listener runs in the capture phase, so it notes the history's length before the click
  // reaches the link. If the length is 1 and stays so, the report ends in alive/1/1; an added
  // entry makes it alive/1/2. If another document takes this one's place, the timer goes with it
  // and no report comes. Clicks beside the links are reported too.
  return DemoPage(
      "Links for other programs",
      "<p>These links go to other programs; this page stays as it is.</p>\n" +
          Link("call-link", DemoCallLink(), "Call") +
          Link("local-file-call-link", localFileCall, "A local-file link to a call") +
          "<p id=\"page-kept-status\">Waiting for a click.</p>\n"
          "<script>\n"
          "document.addEventListener('click', function () {\n"
          "  var before = history.length;\n"
          "  setTimeout(function () {\n"
          "    document.getElementById('page-kept-status').textContent = 'Still here.';\n"
          "    fetch('/beacon/shown?path=/demo/page-kept/alive/' + before + '/' + "
          "history.length, {cache: 'no-store'}).catch(function () {});\n"
          "  }, 1500);\n"
          "}, true);\n"
          "</script>\n");
}

// The first two links lead to the same address and differ only in the download attribute, which
// suggests another name than the response's own report.txt.
std::string RenderDownloadPage() {
  // The script finds its links by id, so an id changed above must be changed there as well. Keys
  // held with Ctrl or Alt are left to the browser, and the comparison is with small letters, so
  // Shift and D does nothing. The second window has a fixed name: pressing W again loads the page
  // into that window instead of opening a third.
  return DemoPage(
      "Downloads",
      "<p>Each link offers a file; the launcher asks where to save it.</p>\n" +
          Link("download-attachment", routes::kDownloadReport, "A report (attachment)") +
          Link("download-attribute", routes::kDownloadReport, "The same report (download link)",
               " download=\"report copy.txt\"") +
          Link("download-planted", routes::kDownloadPlanted,
               "A file whose suggested name has folder parts") +
          Link("download-broken", routes::kDownloadBroken,
               "A file whose transfer breaks off halfway") +
          Link("download-slow", routes::kDownloadSlow, "A large file that arrives slowly") +
          Link("download-long-name", routes::kDownloadLongName,
               "A file whose suggested name is 300 characters long") +
          Link("download-target", routes::kDownloadTarget, "A file named target.txt") +
          Link("download-burst", routes::kDownloadBurst, "A page that starts six downloads") +
          "<p>Press <kbd>D</kbd> to ask for the report again, <kbd>S</kbd> for the slow file, "
          "<kbd>W</kbd> to open this page in a second window.</p>\n"
          "<script>\n"
          "document.addEventListener('keydown', function (event) {\n"
          "  if (event.ctrlKey || event.altKey) return;\n"
          "  if (event.key === 'd') document.getElementById('download-attachment').click();\n"
          "  if (event.key === 's') document.getElementById('download-slow').click();\n"
          "  if (event.key === 'w') window.open(location.pathname, 'second', "
          "'width=640,height=480');\n"
          "});\n"
          "</script>\n");
}

// Six downloads the user did not ask for, at once, from hidden frames.
std::string RenderBurstPage() {
  // The count goes into both the sentence and the loop, so they agree. The number after "?n=" runs
  // from 0 to one below the count and gives each frame an address of its own, so that the requests
  // are not taken for one and the same. The frames are added to document.body, which has to exist
  // when the script runs.
  return DemoPage("Many downloads", "<p>This page starts " + std::to_string(kBurstDownloads) +
                                        " downloads by itself.</p>\n"
                                        "<script>\n"
                                        "for (var i = 0; i < " +
                                        std::to_string(kBurstDownloads) +
                                        "; ++i) {\n"
                                        "  var frame = document.createElement('iframe');\n"
                                        "  frame.style.display = 'none';\n"
                                        "  frame.src = '" +
                                        std::string(routes::kDownloadReport) +
                                        "?n=' + i;\n"
                                        "  document.body.appendChild(frame);\n"
                                        "}\n"
                                        "</script>\n");
}

// The written window reports that it can reach its opener, then closes itself
// when asked to.
constexpr std::string_view kNewWindowScript = R"js(<script>
function openReport() {
  var report = window.open('', 'report', 'width=480,height=360');
  if (!report) {
    fetch('/beacon/shown?path=/demo/new-window/blocked', {cache: 'no-store'});
    return;
  }
  report.document.open();
  report.document.write('<!DOCTYPE html><html><head><title>Written report</title></head><body>' +
    '<h1 id="written">Written by the opener</h1>' +
    '<button id="close-report" onclick="window.close()">Close</button>' +
    '<script>' +
    'if (window.opener && window.opener.location.pathname === "/demo/new-window")' +
    '  fetch("/beacon/shown?path=/demo/new-window/opener-seen", {cache: "no-store"});' +
    'if (opener && opener.document.body.dataset.autoclose === "yes")' +
    '  setTimeout(function () { window.close(); }, 1500);' +
    '<' + '/script></body></html>');
  report.document.close();
}
</script>
)js";

// openReport opens a window with an empty address, which shares this page's origin; that lets the
// page write into it and lets the written script read its opener's path and data. A null result
// means that the window was refused, and is reported as "blocked". In the written text the closing
// script tag is split in two, since in one piece it would end the outer script early.
std::string RenderNewWindowPage() {
  // The second button sets the autoclose mark on the body before it calls openReport, because the
  // written script reads the mark as soon as it runs. The mark stays on the page, so it holds for
  // later reports too, until the page is loaded again.
  return DemoPage(
      "New windows",
      std::string(kNewWindowScript) +
          "<p><button id=\"open-report\" type=\"button\" onclick=\"openReport()\">"
          "Open a written report</button></p>\n"
          "<p><button id=\"open-report-autoclose\" type=\"button\" "
          "onclick=\"document.body.dataset.autoclose = 'yes'; openReport()\">"
          "Open a report that closes itself</button></p>\n" +
          Link("blank-link", routes::kCloseDemo, "The close page in a new window",
               " target=\"_blank\"") +
          Link("outside-link", "http://www.example.com/", "Another site (in the desktop's browser)",
               " target=\"_blank\"") +
          Link("plain-link", routes::kFormDemo,
               "The form page (its context menu opens it in a new window)") +
          "<p>Keys: <kbd>O</kbd> opens the report that closes itself, <kbd>B</kbd> follows the "
          "new-window link, <kbd>X</kbd> the link to another site, <kbd>F</kbd> puts the focus "
          "on the form page's link.</p>\n"
          "<script>\n"
          "document.addEventListener('keydown', function (event) {\n"
          "  if (event.ctrlKey || event.altKey) return;\n"
          "  var ids = {o: 'open-report-autoclose', b: 'blank-link', x: 'outside-link'};\n"
          "  if (ids[event.key]) document.getElementById(ids[event.key]).click();\n"
          "  if (event.key === 'f') document.getElementById('plain-link').focus();\n"
          "});\n"
          "</script>\n");
}

// The browser's keys as the page sees them, each a beacon "shown
// /demo/keys/...": the width of its view in CSS pixels whenever it changes (it
// shrinks as the zoom grows), stamped with the time so that the latest is
// known; the letters typed into it; the text selected in it (a match found);
// the focus leaving it and coming back; being ready for the browser's keys,
// a moment after its load (the launcher keeps them from a page still loading).
// With "?keep-find" the page takes Ctrl+F for itself. O opens the page again in
// a second window, K asks a question (the answer a beacon), I puts the focus
// in a field whose every change is a beacon "field/text-<its text>".
std::string RenderKeysPage() {
  return DemoPage(
      "Keys",
      "<p>Try F5, Ctrl+R, Ctrl+P, Ctrl+F, Ctrl and plus, minus or 0, Ctrl and the wheel, and "
      "the mouse's back button after opening the picture.</p>\n"
      "<p id=\"haystack\">straw straw needle straw</p>\n" +
          Link("picture-link", routes::kKeysPicture, "A picture") +
          "<p><button id=\"ask\" onclick=\"report(confirm('Go on?') ? 'answer/yes' : "
          "'answer/no')\">Ask</button></p>\n"
          "<p><input id=\"field\" aria-label=\"A field\"></p>\n" +
          "<script>\n"
          "var keepFind = location.search.indexOf('keep-find') >= 0;\n"
          "function report(what) {\n"
          "  fetch('/beacon/shown?path=/demo/keys/' + what, {cache: 'no-store'}).catch(function () "
          "{});\n"
          "}\n"
          "var lastWidth = 0;\n"
          "function reportWidth() {\n"
          "  if (window.innerWidth === lastWidth) return;\n"
          "  lastWidth = window.innerWidth;\n"
          "  report('width/' + Date.now() + '/' + lastWidth);\n"
          "}\n"
          "reportWidth();\n"
          "setInterval(reportWidth, 100);\n"
          "var field = document.getElementById('field');\n"
          "field.addEventListener('input', function () { report('field/text-' + field.value); });\n"
          "document.addEventListener('keydown', function (event) {\n"
          "  if (event.target === field || event.ctrlKey || event.altKey) return;\n"
          "  if (event.key === 'o') window.open(location.pathname, 'second', "
          "'width=640,height=480');\n"
          "  if (event.key === 'k') document.getElementById('ask').click();\n"
          "  if (event.key === 'i') { event.preventDefault(); field.focus(); }\n"
          "});\n"
          "document.addEventListener('keydown', function (event) {\n"
          "  if (keepFind && event.ctrlKey && event.key.toLowerCase() === 'f') {\n"
          "    event.preventDefault();\n"
          "    report('kept-find');\n"
          "  } else if (/^[a-z]$/.test(event.key) && !event.ctrlKey && !event.altKey) {\n"
          "    report('key/' + event.key);\n"
          "  }\n"
          "});\n"
          "window.addEventListener('load', function () {\n"
          "  setTimeout(function () { report('ready'); }, 300);\n"
          "});\n"
          "window.addEventListener('blur', function () { report('blur'); });\n"
          "window.addEventListener('focus', function () { report('focus'); });\n"
          "document.addEventListener('selectionchange', function () {\n"
          "  var text = String(window.getSelection());\n"
          "  if (/^[a-z]+$/i.test(text)) report('selected/' + text);\n"
          "});\n"
          "</script>\n");
}

// A document of its own that fills the window, as a picture a link opens does.
constexpr std::string_view kKeysPictureSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" onload="fetch('/beacon/shown?path=/demo/keys/picture', {cache: 'no-store'})"><rect width="400" height="300" fill="#2a7ab0"/></svg>)svg";

}  // namespace

// Each entry is filled by position: route, content type, disposition, body, then two flags that
// only the broken and the slow file set. The bodies are built anew on each call.
std::vector<FixedResponse> BrowserDemoResponses() {
  std::vector<FixedResponse> responses;
  responses.push_back({routes::kPageKeptDemo, std::string(kHtmlType), "", RenderPageKeptPage()});
  responses.push_back({routes::kDownloadDemo, std::string(kHtmlType), "", RenderDownloadPage()});
  responses.push_back({routes::kDownloadReport, "text/plain; charset=utf-8",
                       "attachment; filename=\"report.txt\"", std::string(kDownloadReportText)});
  // A name with folder parts and a leading dot: a browser keeps only a plain name.
  responses.push_back({routes::kDownloadPlanted, "application/octet-stream",
                       "attachment; filename=\"../../.config/autostart/.planted.desktop\"",
                       "[Desktop Entry]\nType=Application\nName=Planted\nExec=false\n"});
  // 64 KiB of filler with the first flag set, which no other entry does; the downloads page
  // describes this file as one that breaks off halfway.
  responses.push_back({routes::kDownloadBroken, "application/octet-stream",
                       "attachment; filename=\"broken.bin\"", std::string(64 * 1024, 'x'), true});
  // The body is empty, and the first flag is spelled out as false only to reach the second, which
  // marks the slow file.
  responses.push_back({routes::kDownloadSlow, "application/octet-stream",
                       "attachment; filename=\"slow.bin\"", "", false, true});
  // 300 letters and ".pdf" make 304 characters, more than the 255 bytes that common Linux file
  // systems allow for a name, so it can't be saved under the name as suggested.
  responses.push_back({routes::kDownloadLongName, "application/pdf",
                       "attachment; filename=\"" + std::string(300, 'a') + ".pdf\"",
                       "%PDF-1.4\n%%EOF\n"});
  responses.push_back({routes::kDownloadTarget, "text/plain; charset=utf-8",
                       "attachment; filename=\"target.txt\"", "downloaded target\n"});
  responses.push_back({routes::kDownloadBurst, std::string(kHtmlType), "", RenderBurstPage()});
  responses.push_back({routes::kNewWindowDemo, std::string(kHtmlType), "", RenderNewWindowPage()});
  responses.push_back({routes::kKeysDemo, std::string(kHtmlType), "", RenderKeysPage()});
  // The picture reports itself from its onload script, which runs when the SVG is opened as a
  // document but would not run inside an img element.
  responses.push_back({routes::kKeysPicture, "image/svg+xml", "", std::string(kKeysPictureSvg)});
  return responses;
}

}  // namespace ostrel::localapp
