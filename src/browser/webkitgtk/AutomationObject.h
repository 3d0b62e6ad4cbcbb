// The browser control's Application property on WebKitGTK.
#pragma once

#include "win/Com.h"

namespace browser::webkitgtk {

// The control's automation object, one reference for the caller. It answers
// IUnknown, IDispatch and IOleInPlaceActiveObject.
IDispatch* NewAutomationObject();

}  // namespace browser::webkitgtk
