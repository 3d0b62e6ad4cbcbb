// How long the layer waits before it loads the page again in a new web process.
#pragma once

namespace browser::webkitgtk {

// A new web process that ends before it has shown the page again, or within
// this time after, counts as a failed restart.
inline constexpr long long kRestartStableAfterMs = 2000;
inline constexpr unsigned kFirstRetryPauseMs = 500;
inline constexpr unsigned kLongestRetryPauseMs = 10000;

// The pause before the next start: none after an end that follows a working
// page, 0.5 s after a first failed restart, then twice the previous pause, at
// most 10 s.
unsigned NextRestartPauseMs(unsigned previousPauseMs, bool failedRestart);

}  // namespace browser::webkitgtk
