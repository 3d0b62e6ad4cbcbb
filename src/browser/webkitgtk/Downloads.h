// Downloads ask the user first: each one opens the desktop's save dialog, one
// dialog per window at a time, and nothing is written unless a place is chosen
// there. A page that starts several downloads in a short time is asked about
// once (Allow / Block, kept while the page stays). What is chosen is written
// through a private folder beside it and renamed into place only when whole
// (DownloadStaging). A bar at the foot of the window shows each download's
// progress and how it ended; closing the window while one runs asks first.
#pragma once

#include <webkit2/webkit2.h>

namespace browser::webkitgtk {

// Handles every download of `context`'s views; call once per context.
void HandleDownloads(WebKitWebContext* context);

// `closing`'s window goes: its running downloads go on, shown from now on in
// the bar of `keeper`'s window (nowhere when `keeper` is null).
void KeepDownloadsShown(WebKitWebView* closing, WebKitWebView* keeper);

}  // namespace browser::webkitgtk
