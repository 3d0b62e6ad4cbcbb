// The application's message loop.
#pragma once

#include "win/WinTypes.h"

namespace vcl::win32 {

// One queued message's course through the loop: the OnMessage hooks first;
// unless one of them handled it, TranslateMessage and DispatchMessage. A
// handled message gets nothing more, no translation and no dispatch. The
// message is a wide one (GetMessageW or PeekMessageW), so that a typed
// character of any script keeps its UTF-16 units on its way.
void HandleMessage(MSG& msg);

}  // namespace vcl::win32
