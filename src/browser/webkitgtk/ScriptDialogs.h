// The page's alert, confirm, prompt and leave-page questions as the
// launcher's own dialogs, titled with its name rather than the page's
// address.
#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

void AskScriptDialogsOurselves(WebKitWebView* view);

}  // namespace browser::webkitgtk
