// JPEG decoding for the Windows build, on stb_image as Debian's libstb-dev ships
// it: one source file compiled with the program, so that the cross-build needs
// no JPEG library built for Windows. Only its JPEG decoder is compiled in.
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "text/Translate.h"
#include "vcl/Bitmap.h"

#define STBI_ONLY_JPEG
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

Bitmap DecodeJpeg(TResourceBytes jpeg) {
  if (jpeg.data == nullptr || jpeg.size == 0) throw Exception(_("The picture is empty"));
  if (jpeg.size > static_cast<std::size_t>(INT_MAX))
    throw Exception(_("The picture cannot be decoded: too large"));
  int width = 0;
  int height = 0;
  int components = 0;
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(static_cast<const stbi_uc*>(jpeg.data), static_cast<int>(jpeg.size),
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

}  // namespace vcl
