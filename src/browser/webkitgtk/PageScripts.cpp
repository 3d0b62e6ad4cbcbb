/*
 * Replaces window.close in each frame with a function that lets the engine try first and posts a
 * message only if the window is still open.
 */
#include "browser/webkitgtk/PageScripts.h"

namespace browser::webkitgtk {

void AddWindowClosingScript(WebKitUserContentManager* manager) {
  static constexpr const char* kScript = R"JS(
(() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.ostrelWindowClosing;
  if (!handler) return;
  const isChild = window !== window.top;
  const ownClose = window.close;
  // A window that a page opened closes itself as the engine lets it; only a
  // window the engine does not close (the main one, a frame) tells the program.
  window.close = function close() {
    ownClose.call(window);
    if (!window.closed) handler.postMessage(isChild);
  };
})();
)JS";
  WebKitUserScript* script =
      webkit_user_script_new(kScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  // The name must be the one the script looks up at document start; where the script finds no
  // handler, it leaves window.close as it was.
  webkit_user_content_manager_register_script_message_handler(manager, kWindowClosingHandler);
}

}  // namespace browser::webkitgtk
