#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "vcl/Bitmap.h"

namespace vcl::gtk {

// A new reference, or nullptr when the bytes are no picture.
GdkPixbuf* PixbufFromPng(TResourceBytes png);
// A new reference that owns a copy of the pixels.
GdkPixbuf* PixbufFromBitmap(const Bitmap& bitmap);

}  // namespace vcl::gtk
