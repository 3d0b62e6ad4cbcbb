#include "HostDemos.h"

#include <string>

#include "PageLayout.h"

namespace ostrel::localapp {
namespace {

constexpr std::string_view kHtmlType = "text/html; charset=utf-8";

// The button, and the key H, make the page's script loop for ever; the
// letters typed are reported, so a test sees the page answer again after it
// was loaded anew.
std::string RenderHungPage() {
  return RenderPage(
      "A page that stops answering",
      BackToStartLink() +
          "<p>The button (or the key <kbd>H</kbd>) runs a script that never ends.</p>\n"
          "<p><button id=\"busy-loop\" onclick=\"hang()\">Stop answering</button></p>\n"
          "<script>\n"
          "function hang() { for (;;) {} }\n"
          "document.addEventListener('keydown', function (event) {\n"
          "  if (event.ctrlKey || event.altKey) return;\n"
          "  if (event.key === 'h') hang();\n"
          "  else if (/^[a-z]$/.test(event.key))\n"
          "    fetch('/beacon/shown?path=/demo/hung/key/' + event.key, {cache: 'no-store'})\n"
          "      .catch(function () {});\n"
          "});\n"
          "</script>\n");
}

// The key U opens the chooser as a click on the input does; the names chosen
// are reported ("/demo/file-chooser/chosen/<names, sorted, between slashes>").
// The key W opens the page again in a second window.
std::string RenderFileChooserPage() {
  return RenderPage(
      "Choosing files",
      BackToStartLink() +
          "<p><label for=\"file-input\">Spreadsheets or pictures</label>"
          "<input id=\"file-input\" type=\"file\" accept=\".csv,image/*\" multiple></p>\n"
          "<p id=\"chosen\"></p>\n"
          "<script>\n"
          "var input = document.getElementById('file-input');\n"
          "input.addEventListener('change', function () {\n"
          "  var names = Array.prototype.map.call(input.files, function (f) { return f.name; });\n"
          "  document.getElementById('chosen').textContent = names.join(', ');\n"
          "  fetch('/beacon/shown?path=/demo/file-chooser/chosen/' +\n"
          "        encodeURIComponent(names.sort().join('/')), {cache: 'no-store'})\n"
          "    .catch(function () {});\n"
          "});\n"
          "document.addEventListener('keydown', function (event) {\n"
          "  if (event.ctrlKey || event.altKey) return;\n"
          "  if (event.key === 'u') input.click();\n"
          "  if (event.key === 'w') window.open(location.pathname, 'second', "
          "'width=640,height=480');\n"
          "});\n"
          "</script>\n");
}

// Text typed into the field is unsaved: leaving asks first; each change is
// reported ("/demo/print/typed"). The button, and the
// key F2, print the page by its own script; F8 downloads the report (a link
// with the download attribute, which stays on the page) and F9
// opens the page again in a second window.
std::string RenderPrintPage() {
  return RenderPage(
      "Printing with unsaved input",
      BackToStartLink() +
          "<p><label for=\"print-field\">Notes</label>"
          "<input id=\"print-field\" autofocus></p>\n"
          "<p><button id=\"print-button\" onclick=\"window.print()\">Print</button></p>\n"
          "<p><a id=\"print-download\" href=\"" +
          std::string(routes::kDownloadReport) +
          "\" download>The report</a></p>\n"
          "<script>\n"
          "window.addEventListener('beforeunload', function (event) {\n"
          "  if (document.getElementById('print-field').value === '') return;\n"
          "  event.preventDefault();\n"
          "  event.returnValue = '';\n"
          "});\n"
          "document.getElementById('print-field').addEventListener('input', function () {\n"
          "  fetch('/beacon/shown?path=/demo/print/typed', {cache: 'no-store'})\n"
          "    .catch(function () {});\n"
          "});\n"
          "document.addEventListener('keydown', function (event) {\n"
          "  if (event.key === 'F2') window.print();\n"
          "  if (event.key === 'F8') document.getElementById('print-download').click();\n"
          "  if (event.key === 'F9')\n"
          "    window.open(location.pathname, 'second', 'width=640,height=480');\n"
          "});\n"
          "</script>\n");
}

// The page reports whether it may show notifications as it loads
// ("/demo/permissions/state/<state>"); the button, and the key N, ask for the
// permission, report the answer and, when allowed, show a reminder, whose
// click is reported ("/demo/permissions/clicked"). The key G
// asks for the location and reports "location/position" or
// "location/error-<code>" (1 refused, 2 unavailable, 3 timed out); the key C
// reads the clipboard and reports "clipboard/text-<text>" or
// "clipboard/error-<name>".
std::string RenderPermissionsPage() {
  return RenderPage(
      "Permissions",
      BackToStartLink() +
          "<p><button id=\"notify-button\" onclick=\"remind()\">Remind me</button></p>\n"
          "<p id=\"permission\"></p>\n"
          "<script>\n"
          "function report(what) {\n"
          "  document.getElementById('permission').textContent = what;\n"
          "  fetch('/beacon/shown?path=/demo/permissions/' + what, {cache: 'no-store'})\n"
          "    .catch(function () {});\n"
          "}\n"
          "report('state/' + (window.Notification ? Notification.permission : 'none'));\n"
          "function remind() {\n"
          "  Notification.requestPermission().then(function (answer) {\n"
          "    report(answer);\n"
          "    if (answer !== 'granted') return;\n"
          "    var reminder = new Notification('Reminder', {body: 'Stand-up at ten'});\n"
          "    reminder.onclick = function () { report('clicked'); };\n"
          "  });\n"
          "}\n"
          "function locate() {\n"
          "  navigator.geolocation.getCurrentPosition(\n"
          "    function () { report('location/position'); },\n"
          "    function (error) { report('location/error-' + error.code); },\n"
          "    {timeout: 5000});\n"
          "}\n"
          "function readClipboard() {\n"
          "  navigator.clipboard.readText().then(\n"
          "    function (text) { report('clipboard/text-' + encodeURIComponent(text)); },\n"
          "    function (error) { report('clipboard/error-' + error.name); });\n"
          "}\n"
          "document.addEventListener('keydown', function (event) {\n"
          "  if (event.ctrlKey || event.altKey) return;\n"
          "  if (event.key === 'n') remind();\n"
          "  if (event.key === 'g') locate();\n"
          "  if (event.key === 'c') readClipboard();\n"
          "});\n"
          "</script>\n");
}

}  // namespace

std::vector<FixedResponse> HostDemoResponses() {
  std::vector<FixedResponse> responses;
  responses.push_back({routes::kHungDemo, std::string(kHtmlType), "", RenderHungPage()});
  responses.push_back(
      {routes::kFileChooserDemo, std::string(kHtmlType), "", RenderFileChooserPage()});
  responses.push_back({routes::kPrintDemo, std::string(kHtmlType), "", RenderPrintPage()});
  responses.push_back(
      {routes::kPermissionsDemo, std::string(kHtmlType), "", RenderPermissionsPage()});
  return responses;
}

}  // namespace ostrel::localapp
