/*
 * Hands the wait straight to the system's own millisecond sleep.
 */
#include "os/Sleep.h"

namespace os {

void Sleep(DWORD milliseconds) { ::Sleep(milliseconds); }

}  // namespace os
