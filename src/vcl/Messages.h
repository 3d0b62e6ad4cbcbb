// Messages as the window's dispatch sees them.
#pragma once

#include "win/WinTypes.h"

// A message on its way to a window's Dispatch.
struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

// WM_DROPFILES, cracked: the drop handle travels in wParam.
struct TWMDropFiles {
  UINT Msg;
  HDROP Drop;
  LPARAM Unused;
  LRESULT Result;
};

using TMsg = MSG;

namespace vcl {
// Dialog-style processing of a queued message: nonzero when `msg` is for `dialog`
// or a window inside it, after the message has been delivered there; zero, with
// nothing done, for any other window.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
}  // namespace vcl
