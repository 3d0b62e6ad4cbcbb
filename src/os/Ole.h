// OLE start-up for the GUI thread. Linux has no OLE: there the pair only counts
// its calls, which keeps the window's start and end symmetrical and testable.
#pragma once

#include "win/WinTypes.h"

namespace os {

HRESULT OleInitialize(void* reserved);
void OleUninitialize();

}  // namespace os
