// Any single-byte text through the navigation policy, with either platform's
// separator. What it decides is compared with the rules restated in the
// plainest way, so that a clever shortcut in the policy cannot hide a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "OstrelConstants.h"
#include "policy/NavigationPolicy.h"

namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The text after the prefix's length, each "/" made the separator, then each
// "%20" a space: two passes over plain characters.
std::string ExpectedLocalPath(std::string_view text, char separator) {
  const std::size_t skip = ostrel::kLocalFilePrefix.size();
  std::string separated = text.size() > skip ? std::string(text.substr(skip)) : std::string();
  std::replace(separated.begin(), separated.end(), '/', separator);
  std::string path;
  for (std::size_t i = 0; i < separated.size();) {
    if (separated.compare(i, 3, "%20") == 0) {
      path += ' ';
      i += 3;
    } else {
      path += separated[i++];
    }
  }
  return path;
}

void CheckDecision(std::string_view text, char separator) {
  const policy::Decision decision = policy::Decide(text, separator);

  FUZZ_CHECK(decision.errorPage == Contains(text, ostrel::kErrorPageMarker));
  if (decision.errorPage) {
    // An error page only starts the recovery: nothing reaches the desktop.
    FUZZ_CHECK(!decision.localFile && !decision.callLink);
    FUZZ_CHECK(decision.localPath.empty() && decision.callText.empty());
    return;
  }

  FUZZ_CHECK(decision.localFile == Contains(text, ostrel::kLocalFilePrefix));
  if (decision.localFile) {
    FUZZ_CHECK(decision.localPath.size() <= text.size());
    FUZZ_CHECK(decision.localPath == ExpectedLocalPath(text, separator));
    if (separator != '/') FUZZ_CHECK(!Contains(decision.localPath, "/"));
  } else {
    FUZZ_CHECK(decision.localPath.empty());
  }

  // The call test looks at the text as the local-file test left it.
  const std::string seen = decision.localFile ? decision.localPath : std::string(text);
  FUZZ_CHECK(decision.callLink == Contains(seen, ostrel::kCallPrefix));
  if (decision.callLink) {
    FUZZ_CHECK(decision.callText == seen);
    FUZZ_CHECK(Contains(decision.callText, ostrel::kCallPrefix));
  } else {
    FUZZ_CHECK(decision.callText.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckDecision(text, '/');
  CheckDecision(text, '\\');
  return 0;
}
