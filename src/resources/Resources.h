// The program's artwork, built into the binary.
#pragma once

#include "vcl/Forms.h"

namespace ostrel::resources {

TResourceBytes WindowIcon();       // 32 x 32, 32 bits per pixel, PNG
TResourceBytes ApplicationIcon();  // 48 x 48, 32 bits per pixel, PNG
TResourceBytes LogoPicture();      // 128 x 128 baseline JPEG, three components

}  // namespace ostrel::resources
