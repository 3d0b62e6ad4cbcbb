// Copies one file into place.
#pragma once

#include <cstdint>
#include <functional>

#include "win/WinTypes.h"

namespace os {

// Copies the file `existing` (following symbolic links) to `newFile`, keeping its
// bytes and its modification time. With `failIfExists`, an existing `newFile` is
// never replaced, not even when another process creates it at the same moment.
// A copy is published under `newFile` only once complete; on any failure nothing
// is left behind. Fails for folders and missing sources. Nonzero on success; the
// reason of a failure is in GetLastCopyError().
BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists);
// Told the bytes of the file copied so far, now and then while it copies; false
// stops the copy.
using CopyProgressRoutine = std::function<bool(std::uint64_t copied)>;
// CopyFileA that reports its progress. A copy stopped by `progress` fails with
// ECANCELED (POSIX) or ERROR_REQUEST_ABORTED (Windows) and leaves nothing behind.
BOOL CopyFileWithProgressA(const char* existing, const char* newFile, BOOL failIfExists,
                           const CopyProgressRoutine& progress);
// Reason of the last failed CopyFileA on this thread (0 after success): an errno
// value on POSIX, a system error code (ERROR_FILE_EXISTS, ...) on Windows.
int GetLastCopyError();

}  // namespace os
