#include "vcl/Messages.h"

namespace vcl {

// The loop takes its messages wide: the dialog manager gets them as they are,
// its characters in UTF-16.
BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (dialog == nullptr || msg == nullptr || ::IsWindow(dialog) == FALSE) return FALSE;
  return ::IsDialogMessageW(dialog, msg);
}

}  // namespace vcl
