/*
 * Builds the HTML page for a failed request: the status picks the page title, and the message is
 * escaped before it joins the markup, so callers pass it unescaped and must not put tags in it.
 */
#include "ErrorPage.h"

#include "Html.h"
#include "PageLayout.h"

namespace ostrel::localapp {
namespace {

std::string_view StatusTitle(int status) {
  switch (status) {
    case 400:
      return "Bad request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not found";
    case 405:
      return "Method not allowed";
    case 413:
      return "Request too large";
    default:
      return "Server error";
  }
}
}  // namespace

std::string RenderErrorPage(int status, std::string_view message) {
  return RenderPage(StatusTitle(status), "<p id=\"error-message\">" + EscapeHtml(message) +
                                             "</p>\n" + BackToStartLink());
}

}  // namespace ostrel::localapp
