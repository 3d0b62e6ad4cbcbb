#include "PageLayout.h"

#include "Html.h"
#include "OstrelConstants.h"

namespace ostrel::localapp {
namespace {

constexpr std::string_view kStyleSheet = R"css(
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.5 system-ui, "Segoe UI", Roboto, sans-serif;
       background: #f3f5f7; color: #1d2630; }
header { background: linear-gradient(135deg, #2f6f8f, #3f8f7a); color: #fff; padding: 28px 40px; }
header h1 { margin: 0; font-size: 28px; font-weight: 600; }
header p { margin: 4px 0 0; opacity: .85; }
main { max-width: 960px; margin: 0 auto; padding: 28px 40px; }
a { color: #2f6f8f; }
h2 { font-size: 20px; margin: 28px 0 12px; }
.cards { display: grid; grid-template-columns: repeat(auto-fill, minmax(240px, 1fr));
         gap: 16px; padding: 0; margin: 0; list-style: none; }
.card { background: #fff; border-radius: 10px; padding: 16px 18px;
        box-shadow: 0 1px 3px rgba(0, 0, 0, .08); }
.card a { font-weight: 600; text-decoration: none; }
.card p { margin: 6px 0 0; color: #5b6672; font-size: 14px; }
table { border-collapse: collapse; width: 100%; background: #fff; border-radius: 10px; }
th, td { text-align: left; padding: 8px 12px; border-bottom: 1px solid #e3e7eb; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
button, input, textarea { font: inherit; }
input, textarea { width: 100%; padding: 6px 8px; border: 1px solid #c5ccd3; border-radius: 6px; }
label { display: block; margin: 12px 0 4px; font-weight: 600; }
button { background: #2f6f8f; color: #fff; border: 0; border-radius: 6px;
         padding: 8px 16px; margin-top: 16px; cursor: pointer; }
code { background: #e8ecef; padding: 1px 5px; border-radius: 4px; word-break: break-all; }
.notice { background: #fff4e5; border-left: 4px solid #e39b2d; padding: 12px 16px;
          border-radius: 6px; }
.overlay { position: fixed; top: 0; right: 0; bottom: 0; left: 0; background: rgba(20, 30, 40, .45); display: flex;
           align-items: center; justify-content: center; }
.popup { background: #fff; border-radius: 12px; padding: 24px 28px; max-width: 420px;
         box-shadow: 0 10px 30px rgba(0, 0, 0, .25); }
.popup h2 { margin-top: 0; }
)css";

// Plain colours and ES5 script throughout: the pages also run in the Windows
// control's engine, which knows no CSS variables, arrow functions, fetch or
// URLSearchParams. Where fetch is missing, a stand-in sends the pages'
// reports (GET, answer unread) with XMLHttpRequest; queryValue reads one
// parameter of the address.
//
// Test hooks, harmless to a user: each showing of a page is reported (also a
// return from the history, which loads nothing), and "?click=<id>" presses that
// element once per browsing session, so a test can follow a link without
// knowing where it is drawn.
constexpr std::string_view kPageScript = R"js(<script>
if (!window.fetch) {
  window.fetch = function (address) {
    var request = new XMLHttpRequest();
    request.open('GET', address, true);
    request.send();
    var settled = {then: function () { return settled; }};
    settled['catch'] = function () { return settled; };
    return settled;
  };
}
function queryValue(name) {
  var pairs = location.search.replace(/^\?/, '').replace(/\+/g, ' ').split('&');
  try {
    for (var i = 0; i < pairs.length; i++) {
      var pair = pairs[i].split('=');
      if (decodeURIComponent(pair[0]) === name)
        return pair.length > 1 ? decodeURIComponent(pair.slice(1).join('=')) : '';
    }
  } catch (malformed) {}
  return null;
}
window.addEventListener('pageshow', function () {
  fetch('/beacon/shown?path=' + encodeURIComponent(location.pathname), {cache: 'no-store'})
    .catch(function () {});
});
window.addEventListener('load', function () {
  var id = queryValue('click');
  if (!id || sessionStorage.getItem('clicked:' + id)) return;
  sessionStorage.setItem('clicked:' + id, '1');
  var element = document.getElementById(id);
  if (element) setTimeout(function () { element.click(); }, 100);
});
</script>
)js";

}  // namespace

std::string RenderPage(std::string_view title, std::string_view bodyHtml) {
  const std::string escapedTitle = EscapeHtml(title);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  html += escapedTitle + " \xE2\x80\x93 " + std::string(kApplicationTitle);
  html += "</title>\n<style>" + std::string(kStyleSheet) + "</style>\n" + std::string(kPageScript) +
          "</head>\n<body>\n";
  html += "<header><h1>" + escapedTitle + "</h1><p>" + std::string(kApplicationTitle) +
          " local application</p></header>\n<main>\n";
  html += bodyHtml;
  html += "\n</main>\n</body>\n</html>\n";
  return html;
}

std::string BackToStartLink() {
  return "<p><a id=\"back-to-start\" href=\"" + EscapeHtml(kStartPath) +
         "\">\xE2\x86\x90 Back to the start page</a></p>\n";
}

}  // namespace ostrel::localapp
