// The browser control's Application property on WebKitGTK.
#pragma once

#include <memory>

#include "browser/webkitgtk/Accelerators.h"
#include "win/Com.h"

namespace browser::webkitgtk {

// The control's automation object, one reference for the caller. It answers
// IUnknown, IDispatch and IOleInPlaceActiveObject; its TranslateAccelerator
// offers keys to `accelerators` while they last.
IDispatch* NewAutomationObject(std::weak_ptr<Accelerators> accelerators);

}  // namespace browser::webkitgtk
