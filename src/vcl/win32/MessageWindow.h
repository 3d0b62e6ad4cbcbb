// The thread's hidden message-only window. It carries the messages queued with
// backend::PostMessage and the timers' ticks, so that both take the message
// loop's course (and pass the OnMessage hooks) like every other message.
#pragma once

#include "win/WinTypes.h"

namespace vcl::win32 {

// Made on first use.
HWND MessageWindow();

// The private message that says "the next queued message is due".
inline constexpr UINT kQueuedMessageDue = WM_APP + 1;

// What the window does with them, each in its own file.
void DeliverNextQueuedMessage();
void DeliverTimerTick(UINT_PTR timer);

}  // namespace vcl::win32
