#pragma once

#include "win/WinTypes.h"

namespace os {

// Blocks the calling thread for at least `milliseconds`.
void Sleep(DWORD milliseconds);

}  // namespace os
