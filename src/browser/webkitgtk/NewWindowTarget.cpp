/*
 * Sorts the address of a window request by its beginning. The local application's addresses are
 * tested before the scheme, since they are http too and would otherwise go to the desktop's
 * browser.
 */
#include "browser/webkitgtk/NewWindowTarget.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "OstrelConstants.h"

namespace browser::webkitgtk {
namespace {

std::string SchemeOf(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

}  // namespace

bool OpensInLauncherWindow(std::string_view uri) {
  if (uri.empty() || uri == "about:blank") return true;
  const std::string_view base = ostrel::kBaseAddress;
  if (uri.substr(0, base.size()) != base) return false;
  const std::string_view rest = uri.substr(base.size());
  // The base must end where the port does: after a base ending in 1200, port 12001 leaves a rest
  // starting with "1", which does not match.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NewWindowTarget NewWindowTargetOf(std::string_view uri) {
  if (OpensInLauncherWindow(uri)) return NewWindowTarget::kLauncherWindow;
  const std::string scheme = SchemeOf(uri);
  if (scheme == "http" || scheme == "https") return NewWindowTarget::kDesktopBrowser;
  return NewWindowTarget::kRefused;
}

}  // namespace browser::webkitgtk
