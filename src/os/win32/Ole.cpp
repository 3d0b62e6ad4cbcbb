/*
 * Passes OLE start-up and shut-down to the system, results unchanged.
 */
#include "os/Ole.h"

#include <ole2.h>

namespace os {

HRESULT OleInitialize(void* reserved) { return ::OleInitialize(reserved); }

void OleUninitialize() { ::OleUninitialize(); }

}  // namespace os
