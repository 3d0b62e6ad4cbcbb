#include "DialogDemos.h"

#include <string>

#include "PageLayout.h"

namespace ostrel::localapp {
namespace {

constexpr std::string_view kHtmlType = "text/html; charset=utf-8";

// Each a beacon "shown <page>/<what>".
constexpr std::string_view kReportScript = R"js(<script>
function report(what) {
  fetch('/beacon/shown?path=' + location.pathname + '/' + what, {cache: 'no-store'})
    .catch(function () {});
}
</script>
)js";

// A hundred alerts in a row, a moment after the page shows; "done" once the
// last has been answered.
std::string RenderDialogsPage() {
  return RenderPage("Dialogs", BackToStartLink() + std::string(kReportScript) +
                                   "<p>A hundred alerts, one after another.</p>\n"
                                   "<script>\n"
                                   "window.addEventListener('load', function () {\n"
                                   "  setTimeout(function () {\n"
                                   "    for (var i = 1; i <= 100; i++) alert('Alert ' + i);\n"
                                   "    report('done');\n"
                                   "  }, 500);\n"
                                   "});\n"
                                   "</script>\n");
}

// Alerts that never end.
std::string RenderDialogsForeverPage() {
  return RenderPage("Dialogs for ever",
                    BackToStartLink() +
                        "<p>Alerts for ever.</p>\n"
                        "<script>\n"
                        "window.addEventListener('load', function () {\n"
                        "  setTimeout(function () { while (true) alert('Again'); }, 500);\n"
                        "});\n"
                        "</script>\n");
}

// A script that never ends.
std::string RenderBusyPage() {
  return RenderPage("A busy page", BackToStartLink() +
                                       "<p>A script that never ends.</p>\n"
                                       "<script>\n"
                                       "window.addEventListener('load', function () {\n"
                                       "  setTimeout(function () { while (true) {} }, 500);\n"
                                       "});\n"
                                       "</script>\n");
}

// W asks for 40 windows of the application, a local file, a written document
// and a blank page with more to its address, all from one key press; the page
// itself asks for a window on its load, with no gesture at all. "asked" once
// the requests are out.
std::string RenderWindowFloodPage() {
  return RenderPage(
      "A flood of windows",
      BackToStartLink() + std::string(kReportScript) +
          "<p>Press <kbd>W</kbd> for a flood of windows.</p>\n"
          "<script>\n"
          "window.addEventListener('load', function () { window.open('/demo/close?unasked'); });\n"
          "document.addEventListener('keydown', function (event) {\n"
          "  if (event.key !== 'w') return;\n"
          "  window.open('file:///etc/os-release');\n"
          "  window.open('data:text/html,<title>Written</title>x');\n"
          "  window.open('about:blank#x');\n"
          "  for (var i = 0; i < 40; i++) window.open('/demo/close?' + i);\n"
          "  report('asked');\n"
          "});\n"
          "</script>\n");
}

}  // namespace

std::vector<FixedResponse> DialogDemoResponses() {
  std::vector<FixedResponse> responses;
  responses.push_back({routes::kDialogsDemo, std::string(kHtmlType), "", RenderDialogsPage()});
  responses.push_back(
      {routes::kDialogsForeverDemo, std::string(kHtmlType), "", RenderDialogsForeverPage()});
  responses.push_back({routes::kBusyDemo, std::string(kHtmlType), "", RenderBusyPage()});
  responses.push_back(
      {routes::kWindowFloodDemo, std::string(kHtmlType), "", RenderWindowFloodPage()});
  return responses;
}

}  // namespace ostrel::localapp
