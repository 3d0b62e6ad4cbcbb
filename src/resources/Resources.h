// The program's artwork, built into the binary. The bottom of the tree: it
// depends on nothing, and the layers above take the bytes from here.
#pragma once

#include <cstddef>

namespace ostrel::resources {

// Raw bytes of one embedded file.
struct Bytes {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

Bytes WindowIcon();       // 32 x 32, 32 bits per pixel, PNG
Bytes ApplicationIcon();  // 48 x 48, 32 bits per pixel, PNG
Bytes LogoPicture();      // 128 x 128 baseline JPEG, three components

}  // namespace ostrel::resources
