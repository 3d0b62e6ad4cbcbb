#include "ErrorPage.h"

#include "Html.h"
#include "PageLayout.h"

namespace ostrel::localapp {
namespace {

std::string_view statusTitle(int status) {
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

std::string renderErrorPage(int status, std::string_view message) {
  return renderPage(statusTitle(status), "<p id=\"error-message\">" + escapeHtml(message) +
                                             "</p>\n" + backToStartLink());
}

}  // namespace ostrel::localapp
