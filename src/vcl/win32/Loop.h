// The application's message loop.
#pragma once

#include "win/WinTypes.h"

namespace vcl::win32 {

// One queued message's course through the loop: the OnMessage hooks first;
// unless one of them handled it, TranslateMessage and DispatchMessage. A
// handled message gets nothing more, no translation and no dispatch.
void HandleMessage(MSG& msg);

}  // namespace vcl::win32
