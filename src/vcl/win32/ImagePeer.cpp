// The picture control: the picture drawn on the form's surface, centred at its
// natural size (at the monitor's scale), scaled down with its proportions kept when the client area
// is smaller. The form's background shows around it; child windows cover it.
#include <cstdint>
#include <vector>

#include "vcl/Backend.h"
#include "vcl/win32/Dpi.h"
#include "vcl/win32/WindowPeer.h"

namespace vcl::win32 {
namespace {

class Win32ImagePeer final : public backend::ImagePeer, public Painter {
 public:
  explicit Win32ImagePeer(Win32WindowPeer& parent) : parent_(parent) { parent_.AddPainter(this); }

  ~Win32ImagePeer() override { parent_.RemovePainter(this); }

  void SetPicture(Bitmap picture) override {
    ToDib(picture);
    parent_.Repaint();
  }

  void SetVisible(bool visible) override {
    visible_ = visible;
    parent_.Repaint();
  }

  void Paint(HDC dc, int clientWidth, int clientHeight) override {
    if (!visible_ || pixels_.empty()) return;
    const int width = info_.bmiHeader.biWidth;
    const int height = info_.bmiHeader.biHeight;
    // Its natural size is at 96 DPI: as large to the eye on every monitor.
    const Rect place = PlacePicture(ScaleToDpi(width, parent_.Dpi()),
                                    ScaleToDpi(height, parent_.Dpi()), clientWidth, clientHeight);
    if (place.width <= 0 || place.height <= 0) return;
    // Averaging keeps a scaled-down picture smooth; it wants the brush origin set.
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    ::StretchDIBits(dc, place.x, place.y, place.width, place.height, 0, 0, width, height,
                    pixels_.data(), &info_, DIB_RGB_COLORS, SRCCOPY);
  }

 private:
  // A 24-bit DIB: rows bottom to top, each pixel blue, green, red, each row
  // padded to four bytes. A picture with fewer bytes than its size needs is
  // none: nothing is drawn.
  void ToDib(const Bitmap& picture) {
    pixels_.clear();
    info_ = BITMAPINFO{};
    if (picture.width <= 0 || picture.height <= 0) return;
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    if (picture.rgb.size() / 3 / width < height) return;
    const std::size_t stride = (width * 3 + 3) & ~std::size_t{3};
    pixels_.assign(stride * height, 0);
    for (std::size_t row = 0; row < height; ++row) {
      const std::uint8_t* from = picture.rgb.data() + row * width * 3;
      std::uint8_t* to = pixels_.data() + (height - 1 - row) * stride;
      for (std::size_t x = 0; x < width; ++x) {
        to[x * 3 + 0] = from[x * 3 + 2];
        to[x * 3 + 1] = from[x * 3 + 1];
        to[x * 3 + 2] = from[x * 3 + 0];
      }
    }
    BITMAPINFOHEADER& header = info_.bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = picture.width;
    header.biHeight = picture.height;  // positive: bottom-up
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
  }

  Win32WindowPeer& parent_;
  bool visible_ = true;
  BITMAPINFO info_{};
  std::vector<std::uint8_t> pixels_;
};

}  // namespace
}  // namespace vcl::win32

std::unique_ptr<vcl::backend::ImagePeer> vcl::backend::CreateImagePeer(TImage&,
                                                                       WindowPeer& parent) {
  return std::make_unique<win32::Win32ImagePeer>(static_cast<win32::Win32WindowPeer&>(parent));
}
