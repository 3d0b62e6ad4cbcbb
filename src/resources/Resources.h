// The program's artwork, built into the binary. The bottom of the tree: it
// depends on nothing, and the layers above take the bytes from here.
#pragma once

#include <cstddef>
#include <vector>

namespace ostrel::resources {

// Raw bytes of one embedded file.
struct Bytes {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

Bytes WindowIcon();       // 32 x 32, 32 bits per pixel, PNG
Bytes ApplicationIcon();  // 48 x 48, 32 bits per pixel, PNG
Bytes LogoPicture();      // 128 x 128 baseline JPEG, three components

// A picture drawn larger, for screens scaled above 100 %: `scale` times its
// size, as a PNG on the picture's own background.
struct ScaledPicture {
  int scale = 1;
  Bytes png;
};
// The larger drawings of the embedded picture `picture` (the bytes one of the
// functions above returned), smallest first; none for other bytes.
std::vector<ScaledPicture> SharperPictures(Bytes picture);

}  // namespace ostrel::resources
