/*
 * Backs off from the pause the caller passes in, keeping no state.
 */
#include "browser/webkitgtk/RestartPause.h"

#include <algorithm>

namespace browser::webkitgtk {

unsigned NextRestartPauseMs(unsigned previousPauseMs, bool failedRestart) {
  if (!failedRestart) return 0;
  if (previousPauseMs == 0) return kFirstRetryPauseMs;
  // Capping before doubling avoids overflow: 8000 gives 5000 * 2 = 10000.
  return std::min(previousPauseMs, kLongestRetryPauseMs / 2) * 2;
}

}  // namespace browser::webkitgtk
