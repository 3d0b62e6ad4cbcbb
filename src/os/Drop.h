// Files dropped on a window.
#pragma once

#include "win/WinTypes.h"

namespace os {

// Makes `window` a drop target for lists of files. Each drop then reaches the
// window's message dispatch as WM_DROPFILES with a drop handle in wParam.
void DragAcceptFiles(HWND window, BOOL accept);

// With index 0xFFFFFFFF: the number of items. Otherwise item `index`'s full path
// is copied into `buffer` (at most size - 1 bytes and a NUL) and the path's full
// length, without the NUL, is returned; with no buffer only the length is returned.
// 0 for an index out of range.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);

// Releases the drop; the handle is invalid afterwards.
void DragFinish(HDROP drop);

}  // namespace os
