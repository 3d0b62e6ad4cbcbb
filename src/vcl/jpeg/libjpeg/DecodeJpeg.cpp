// JPEG decoding on libjpeg (Debian's libjpeg-turbo), as the Linux build uses it.
#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "text/Translate.h"
#include "vcl/Bitmap.h"

namespace vcl {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Plain C style on purpose: nothing here may need a destructor, since libjpeg
// reports errors by jumping out. Returns false with `errors.message` set.
bool Decode(jpeg_decompress_struct& info, ErrorManager& errors, TResourceBytes jpeg, Bitmap& out) {
  if (setjmp(errors.jump) != 0) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data, static_cast<unsigned long>(jpeg.size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.rgb.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

Bitmap DecodeJpeg(TResourceBytes jpeg) {
  if (jpeg.data == nullptr || jpeg.size == 0) throw Exception(_("The picture is empty"));
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  Bitmap out;
  const bool decoded = Decode(info, errors, jpeg, out);
  jpeg_destroy_decompress(&info);
  if (!decoded)
    throw Exception(
        text::Format(_("The picture cannot be decoded: {reason}"), {{"reason", errors.message}}));
  return out;
}

}  // namespace vcl
