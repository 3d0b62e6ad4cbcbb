#include "os/LocalMessages.h"

namespace os {

// Nothing to hook: the system's queue is the application's.
void SetLocalMessagePoster(std::function<void(const MSG&)>) {}

BOOL PostLocalMessage(const MSG& message) {
  return ::PostMessageA(message.hwnd, message.message, message.wParam, message.lParam);
}

}  // namespace os
