// What a window's close must ask first besides the copies: work of the layers
// above (downloads still running) registers a question here, and the window's
// close goes on only when every question lets it.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace vcl::gtk {

// Returns true when `window` may close: nothing to ask, or the user agreed
// (and what was running has been stopped).
using CloseQuestion = std::function<bool(GtkWindow* window)>;

void AddCloseQuestion(CloseQuestion question);
// Asks each question in turn; false at the first that keeps the window.
bool CloseQuestionsAllow(GtkWindow* window);

}  // namespace vcl::gtk
