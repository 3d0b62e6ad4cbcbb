#include <gtk/gtk.h>

#include "vcl/Messages.h"

namespace vcl {

BOOL IsDialogMessageA(HWND, MSG*) { return FALSE; }

}  // namespace vcl
