// JPEG (and PNG) decoding for the Windows build, on stb_image as Debian's
// libstb-dev ships it: one source file compiled with the program, so that the
// cross-build needs no image library built for Windows. Only its JPEG and PNG
// decoders are compiled in.
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "text/Translate.h"
#include "vcl/Bitmap.h"

#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vcl {

namespace {

Bitmap DecodeRgb(TResourceBytes bytes) {
  if (bytes.data == nullptr || bytes.size == 0) throw Exception(_("The picture is empty"));
  if (bytes.size > static_cast<std::size_t>(INT_MAX))
    throw Exception(_("The picture cannot be decoded: too large"));
  int width = 0;
  int height = 0;
  int components = 0;
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(static_cast<const stbi_uc*>(bytes.data), static_cast<int>(bytes.size),
                            &width, &height, &components, 3),
      stbi_image_free);
  if (!pixels)
    throw Exception(text::Format(_("The picture cannot be decoded: {reason}"),
                                 {{"reason", stbi_failure_reason()}}));
  Bitmap out;
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  std::memcpy(out.rgb.data(), pixels.get(), out.rgb.size());
  return out;
}

}  // namespace

// Each reads only its own format: the bytes start with its signature.
Bitmap DecodeJpeg(TResourceBytes jpeg) {
  if (jpeg.size >= 2 && (jpeg.data[0] != 0xFF || jpeg.data[1] != 0xD8))
    throw Exception(_("The picture cannot be decoded: not a JPEG"));
  return DecodeRgb(jpeg);
}

Bitmap DecodePng(TResourceBytes png) {
  if (png.size >= 4 && (png.data[0] != 0x89 || png.data[1] != 'P' || png.data[2] != 'N'))
    throw Exception(_("The picture cannot be decoded: not a PNG"));
  return DecodeRgb(png);
}

}  // namespace vcl
