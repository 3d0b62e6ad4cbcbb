// Copies one file into place.
#pragma once

#include "win/WinTypes.h"

namespace os {

// Copies the file `existing` (following symbolic links) to `newFile`, keeping its
// bytes and its modification time. With `failIfExists`, an existing `newFile` is
// never replaced, not even when another process creates it at the same moment.
// A copy is published under `newFile` only once complete; on any failure nothing
// is left behind. Fails for folders and missing sources. Nonzero on success; the
// reason of a failure is in GetLastCopyError().
BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists);
// Reason of the last failed CopyFileA on this thread (0 after success): an errno
// value on POSIX, a system error code (ERROR_FILE_EXISTS, ...) on Windows.
int GetLastCopyError();

}  // namespace os
