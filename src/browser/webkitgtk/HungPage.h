// The launcher's own question when a page stops answering: wait for it, or
// end its web process so that the page loads again in a new one.
#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

// The engine notices a page that does not answer after about 3 s; the user is
// asked after about 10 s in all, and again this long after each "Wait".
inline constexpr unsigned kAskAfterUnresponsiveMs = 7000;
inline constexpr unsigned kAskAgainAfterWaitMs = 10000;

// For as long as `view` lives. "Reload" ends the web process: the view's own
// handling of an ended web process brings the page back.
void AskAboutHungPages(WebKitWebView* view);

}  // namespace browser::webkitgtk
