// Messages for windows of this process, queued into the application's message
// loop as the system queues posted messages on Windows: the message hooks see
// them, and the window's dispatch gets them in order, after what came before.
#pragma once

#include <functional>

#include "win/WinTypes.h"

namespace os {

// The window layer owns the queue: it says here how to post into it.
void SetLocalMessagePoster(std::function<void(const MSG&)> poster);
// Queues `message` for a window of this process and returns at once; FALSE while
// no queue has been set.
BOOL PostLocalMessage(const MSG& message);

}  // namespace os
