/*
 * Sorts a requested window's address into launcher, desktop browser or refused, and separately
 * limits how many requests get through; the gate's only state is the time of its last admitted
 * window.
 */
#include "policy/NewWindowRule.h"

#include "OstrelConstants.h"

namespace policy {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool OpensInLauncherWindow(std::string_view address) {
  if (address.empty() || address == "about:blank") return true;
  const std::string_view base = ostrel::kBaseAddress;
  if (address.substr(0, base.size()) != base) return false;
  const std::string_view rest = address.substr(base.size());
  // The next character must end the port: with a base ending in ":80", an address at ":8080"
  // shares the prefix but is another server.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NewWindowPlace PlaceForNewWindow(std::string_view address) {
  if (OpensInLauncherWindow(address)) return NewWindowPlace::kLauncherWindow;
  if (StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://"))
    return NewWindowPlace::kDesktopBrowser;
  return NewWindowPlace::kRefused;
}

bool NewWindowGate::Admit(bool byUser, bool firstOfAct, Clock::time_point now) {
  if (!byUser) return false;
  const bool quiet = !lastAdmitted_ || now - *lastAdmitted_ >= kBurstSpan;
  if (!firstOfAct && !quiet) return false;
  // Refused requests leave the time alone: after an opening at 0 s, an unmarked one at 0.4 s fails
  // and one at 1 s passes.
  lastAdmitted_ = now;
  return true;
}

}  // namespace policy
