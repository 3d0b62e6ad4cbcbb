// Hands a file or an address to the program that the desktop has registered for it.
#pragma once

#include "win/WinTypes.h"

namespace os {

// `file` is a local path (opened with the program registered for its type) or an
// address with a scheme (opened by the handler registered for the scheme). No
// command shell is involved, so no character of `file` can change what runs.
// An empty `file` does nothing. The result is nonzero when a handler was started.
BOOL ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                   const char* directory, int showCommand);

}  // namespace os
