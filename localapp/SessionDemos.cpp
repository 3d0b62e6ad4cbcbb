/*
 * Builds the cookie headers and markup for the session demos, keeping no state between calls.
 * Cookies make a round trip: DemoCookieHeaders supplies the values to set, the browser returns
 * them in a later Cookie header, DemoCookiesIn picks out the names and RenderCookiesPage lists
 * them. The other two pages carry scripts that report typing and scrolling by fetching
 * /beacon/shown addresses.
 */
#include "SessionDemos.h"

#include "Html.h"
#include "PageLayout.h"

namespace ostrel::localapp {
namespace {

// The body is joined on unescaped, so callers escape request text first.
std::string DemoPage(std::string_view title, std::string_view bodyHtml) {
  return RenderPage(title, BackToStartLink() + std::string(bodyHtml));
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<std::string> DemoCookieHeaders() {
  constexpr int kTenDays = 10 * 24 * 60 * 60;
  // Max-Age is in seconds, here 864000; the second cookie has none, so it ends with the browser
  // session.
  return {std::string(kLastingCookie) + "=1; Max-Age=" + std::to_string(kTenDays) +
              "; Path=/; HttpOnly; SameSite=Lax",
          std::string(kSessionCookie) + "=1; Path=/; HttpOnly; SameSite=Lax"};
}

// For "a=1; ostrel-session=1" the first pass drops a, the second trims the blank after the
// semicolon and keeps ostrel-session. A name sent twice is listed twice.
std::vector<std::string> DemoCookiesIn(std::string_view cookieHeader) {
  std::vector<std::string> names;
  while (!cookieHeader.empty()) {
    const auto end = cookieHeader.find(';');
    const std::string_view pair = cookieHeader.substr(0, end);
    const std::string_view name = Trimmed(pair.substr(0, pair.find('=')));
    if (name == kLastingCookie || name == kSessionCookie) names.emplace_back(name);
    // Without this exit the last pair would loop for good: npos + 1 wraps to 0, so nothing would
    // be removed.
    if (end == std::string_view::npos) break;
    cookieHeader.remove_prefix(end + 1);
  }
  return names;
}

std::string RenderCookiesPage(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names)
    list += "<li class=\"cookie\">" + EscapeHtml(name) + "</li>";
  return DemoPage("Cookies",
                  "<p>The demo cookies this page's request carried:</p>\n<ul id=\"cookies\">" +
                      (list.empty() ? std::string("<li id=\"no-cookies\">none</li>") : list) +
                      "</ul>\n<p><a id=\"set-cookies\" href=\"" + std::string(routes::kCookiesSet) +
                      "\">Set a cookie for ten days and one for this session</a></p>\n");
}

// Typed, unsaved text makes the page ask before it is left. Each keystroke that
// reaches the field is reported, so that a test knows the page has it.
std::string RenderLeavePage() {
  // Typing abc reports the lengths 1, 2 and 3. Deleting a letter repeats an earlier address, and
  // no-store keeps the cache from answering it. An empty field lets the page go without asking.
  return DemoPage("Unsaved input",
                  "<p>Text typed here is not saved; leaving the page asks first.</p>\n"
                  "<input id=\"leave-page-field\" autofocus>\n"
                  "<script>\n"
                  "(function () {\n"
                  "  var field = document.getElementById('leave-page-field');\n"
                  "  field.focus();\n"
                  "  field.addEventListener('input', function () {\n"
                  "    fetch('/beacon/shown?path=/demo/leave-page/typed/' + field.value.length,\n"
                  "          {cache: 'no-store'}).catch(function () {});\n"
                  "  });\n"
                  "  window.addEventListener('beforeunload', function (event) {\n"
                  "    if (!field.value) return;\n"
                  "    event.preventDefault();\n"
                  "    event.returnValue = '';\n"
                  "  });\n"
                  "})();\n"
                  "</script>\n");
}

// Far taller and wider than any window. Each place the page comes to rest at is
// reported as `shown /demo/scroll/at/<report>/<x>/<y>`, numbered from 1.
std::string RenderScrollPage() {
  // Each scroll event restarts a 300 ms timer, so a report goes out once scrolling has paused that
  // long. A third rest at 0 across and 1200.4 down becomes /demo/scroll/at/3/0/1200.
  return DemoPage(
      "Long page",
      "<p>This page is far longer than the window; its end is reached by scrolling only.</p>\n"
      "<div id=\"long-content\" style=\"width: 3000px; height: 8000px; "
      "background: linear-gradient(#dfe8ee, #9fb8c8)\"></div>\n"
      "<p id=\"long-content-end\">The end of the page</p>\n"
      "<script>\n"
      "(function () {\n"
      "  var reports = 0, pending = 0;\n"
      "  window.addEventListener('scroll', function () {\n"
      "    clearTimeout(pending);\n"
      "    pending = setTimeout(function () {\n"
      "      reports += 1;\n"
      "      fetch('/beacon/shown?path=/demo/scroll/at/' + reports + '/' +\n"
      "            Math.round(window.scrollX) + '/' + Math.round(window.scrollY),\n"
      "            {cache: 'no-store'}).catch(function () {});\n"
      "    }, 300);\n"
      "  });\n"
      "})();\n"
      "</script>\n");
}

}  // namespace ostrel::localapp
