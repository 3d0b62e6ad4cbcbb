#include "browser/webkitgtk/NewWindowTarget.h"

#include "OstrelConstants.h"

namespace browser::webkitgtk {

bool OpensInLauncherWindow(std::string_view uri) {
  if (uri.empty() || uri == "about:blank") return true;
  const std::string_view base = ostrel::kBaseAddress;
  if (uri.substr(0, base.size()) != base) return false;
  const std::string_view rest = uri.substr(base.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace browser::webkitgtk
