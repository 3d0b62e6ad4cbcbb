#include "vcl/Messages.h"

namespace vcl {

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (dialog == nullptr || msg == nullptr || ::IsWindow(dialog) == FALSE) return FALSE;
  return ::IsDialogMessageA(dialog, msg);
}

}  // namespace vcl
