// Drops of files from the shell, which owns the drop handles.
#include "os/Drop.h"

#include "os/win32/CopyQueueWin32.h"

namespace os {

void DragAcceptFiles(HWND window, BOOL accept) {
  ::DragAcceptFiles(window, accept);
  // The window that takes drops shows their copies' progress.
  if (accept != FALSE) win32::SetCopyProgressWindow(window);
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
  if (drop == nullptr) return 0;
  if (index == 0xFFFFFFFF || buffer == nullptr) return ::DragQueryFileA(drop, index, buffer, size);
  // Into a buffer the shell answers with what it copied; the caller is promised
  // the path's whole length, so that a cut path shows as one.
  const UINT length = ::DragQueryFileA(drop, index, nullptr, 0);
  if (length == 0) return 0;
  ::DragQueryFileA(drop, index, buffer, size);
  return length;
}

void DragFinish(HDROP drop) {
  if (drop != nullptr) ::DragFinish(drop);
}

}  // namespace os
