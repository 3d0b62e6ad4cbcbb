#pragma once

// Start-up: the single-instance guard, then the application until it ends.
// Returns the process's exit code: 0, or -1 when another copy runs.
int StartUp();
