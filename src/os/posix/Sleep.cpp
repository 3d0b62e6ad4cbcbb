/*
 * Sleeps for the whole time asked, going on with the remainder after a signal.
 */
#include "os/Sleep.h"

#include <cerrno>
#include <ctime>

namespace os {

void Sleep(DWORD milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace os
