// Decoded pictures and where the picture control puts them.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/Forms.h"

namespace vcl {

// 8-bit RGB, rows top to bottom, no padding.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// Decodes a baseline JPEG into RGB. Throws Exception on data it cannot decode.
Bitmap DecodeJpeg(TResourceBytes jpeg);
#ifdef _WIN32
// The same for a PNG drawn on an opaque background (its alpha is dropped). The
// GTK backend decodes its PNGs through GdkPixbuf instead.
Bitmap DecodePng(TResourceBytes png);
#endif

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a centred picture goes in a client area: at its natural size, or scaled
// down with its proportions kept when the area is narrower or lower than it.
Rect PlacePicture(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight);

}  // namespace vcl
