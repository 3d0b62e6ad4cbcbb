// Window icons from the PNG images the program carries.
#pragma once

#include "vcl/Forms.h"

namespace vcl::win32 {

// A new icon at the image's own size, or nullptr when the bytes are no PNG the
// system takes (PNG icons are accepted since Windows Vista).
HICON IconFromPng(TResourceBytes png);

// The application's icon from SetApplicationIcon, or nullptr; owned here.
HICON ApplicationIcon();

}  // namespace vcl::win32
