// The copy queue on the Windows desktop: what the drops tell it.
#pragma once

#include "win/WinTypes.h"

namespace os::win32 {

// The window whose drops are copied: the progress shows at its foot, and
// closing it while copies run asks first (Keep copying / Stop copying). The
// queue watches the window's resizes and closes from then on.
void SetCopyProgressWindow(HWND window);
// Asks whether to stop copies still running, over `parent`; stops them and waits
// for them when the user says so. True when the window may close.
bool MayCloseDuringCopies(HWND parent);

}  // namespace os::win32
