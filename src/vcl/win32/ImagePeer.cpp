// The picture control: the picture drawn on the form's surface, centred at its
// natural size (at the monitor's scale), scaled down with its proportions kept when the client area
// is smaller. The form's background shows around it; child windows cover it.
// Above 100 % a larger drawing of the picture, where it has one, fills the
// place, so that it stays sharp.
//
// The picture is the logo that the window shows while it has no page to show:
// for screen readers the form's client area is then an image named for what is
// going on, read from the child windows over it. Until one of them has covered
// it the program is starting; when the one that covered it (the page) goes,
// the window waits for the application to answer.
#include <oleacc.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "os/win32/Accessible.h"
#include "text/Translate.h"
#include "vcl/Backend.h"
#include "vcl/win32/Dpi.h"
#include "vcl/win32/WideText.h"
#include "vcl/win32/WindowPeer.h"

namespace vcl::win32 {
namespace {

class Win32ImagePeer final : public backend::ImagePeer, public Painter {
 public:
  explicit Win32ImagePeer(Win32WindowPeer& parent)
      : parent_(parent), title_(parent.Form().Caption) {
    parent_.AddPainter(this);
    parent_.WatchChildren([this] { NameForWhatIsShown(); });
  }

  ~Win32ImagePeer() override {
    parent_.WatchChildren(nullptr);
    parent_.RemovePainter(this);
    if (described_ != nullptr && ::IsWindow(described_)) os::win32::DescribeWindow(described_, {});
  }

  void SetPicture(Bitmap picture) override {
    picture_ = ToDib(picture);
    parent_.Repaint();
  }

  void SetSharperPictures(std::vector<ostrel::resources::ScaledPicture> pictures) override {
    sharper_.clear();
    for (const auto& picture : pictures) sharper_.push_back({picture.scale, picture.png, {}});
    parent_.Repaint();
  }

  void SetVisible(bool visible) override {
    visible_ = visible;
    parent_.Repaint();
  }

  void Paint(HDC dc, int clientWidth, int clientHeight) override {
    if (!visible_ || picture_.pixels.empty()) return;
    const int width = picture_.info.bmiHeader.biWidth;
    const int height = picture_.info.bmiHeader.biHeight;
    // Its natural size is at 96 DPI: as large to the eye on every monitor.
    const Rect place = PlacePicture(ScaleToDpi(width, parent_.Dpi()),
                                    ScaleToDpi(height, parent_.Dpi()), clientWidth, clientHeight);
    if (place.width <= 0 || place.height <= 0) return;
    const Dib& shown = ForPlace(place.width);
    // Averaging keeps a scaled-down picture smooth; it wants the brush origin set.
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    ::StretchDIBits(dc, place.x, place.y, place.width, place.height, 0, 0,
                    shown.info.bmiHeader.biWidth, shown.info.bmiHeader.biHeight,
                    shown.pixels.data(), &shown.info, DIB_RGB_COLORS, SRCCOPY);
  }

 private:
  void NameForWhatIsShown() {
    HWND window = parent_.ExistingHandle();
    if (window == nullptr) return;
    const bool covered = parent_.MiddleCovered();
    if (covered) everCovered_ = true;
    std::string name;
    if (covered)
      name = title_;  // beneath the page: only the logo
    else if (everCovered_)
      name = _("Waiting for the application");
    else
      name = text::Format(_("{name} is starting"), {{"name", title_}});
    if (window == described_ && name == name_) return;
    const bool renamed = window == described_;
    described_ = window;
    name_ = name;
    // While covered the client area is the page's frame, no picture.
    os::win32::DescribeWindow(window, {covered ? 0 : ROLE_SYSTEM_GRAPHIC,
                                       [shown = Wide(name)] { return shown; }, nullptr, nullptr});
    if (renamed) os::win32::AnnounceNameChange(window);
  }

  struct Dib {
    BITMAPINFO info{};
    std::vector<std::uint8_t> pixels;
  };
  struct Sharper {
    int scale;
    TResourceBytes png;
    Dib dib;  // decoded on first use
  };

  // The picture for a place `placeWidth` pixels wide: the smallest larger
  // drawing at least as wide (else the largest) when the place is wider than
  // the picture, the picture itself otherwise. A drawing that cannot be
  // decoded is passed over.
  const Dib& ForPlace(int placeWidth) {
    const int width = picture_.info.bmiHeader.biWidth;
    if (placeWidth <= width || sharper_.empty()) return picture_;
    Sharper* chosen = &sharper_.back();
    for (Sharper& sharper : sharper_) {
      if (sharper.scale * width >= placeWidth) {
        chosen = &sharper;
        break;
      }
    }
    if (chosen->dib.pixels.empty()) {
      try {
        chosen->dib = ToDib(DecodePng(chosen->png));
      } catch (const Exception&) {
        return picture_;
      }
    }
    return chosen->dib.pixels.empty() ? picture_ : chosen->dib;
  }

  // A 24-bit DIB: rows bottom to top, each pixel blue, green, red, each row
  // padded to four bytes. A picture with fewer bytes than its size needs is
  // none: nothing is drawn.
  static Dib ToDib(const Bitmap& picture) {
    Dib dib;
    if (picture.width <= 0 || picture.height <= 0) return dib;
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    if (picture.rgb.size() / 3 / width < height) return dib;
    const std::size_t stride = (width * 3 + 3) & ~std::size_t{3};
    dib.pixels.assign(stride * height, 0);
    for (std::size_t row = 0; row < height; ++row) {
      const std::uint8_t* from = picture.rgb.data() + row * width * 3;
      std::uint8_t* to = dib.pixels.data() + (height - 1 - row) * stride;
      for (std::size_t x = 0; x < width; ++x) {
        to[x * 3 + 0] = from[x * 3 + 2];
        to[x * 3 + 1] = from[x * 3 + 1];
        to[x * 3 + 2] = from[x * 3 + 0];
      }
    }
    BITMAPINFOHEADER& header = dib.info.bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = picture.width;
    header.biHeight = picture.height;  // positive: bottom-up
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    return dib;
  }

  Win32WindowPeer& parent_;
  const std::string title_;
  HWND described_ = nullptr;
  std::string name_;
  bool everCovered_ = false;
  bool visible_ = true;
  Dib picture_;
  std::vector<Sharper> sharper_;
};

}  // namespace
}  // namespace vcl::win32

std::unique_ptr<vcl::backend::ImagePeer> vcl::backend::CreateImagePeer(TImage&,
                                                                       WindowPeer& parent) {
  return std::make_unique<win32::Win32ImagePeer>(static_cast<win32::Win32WindowPeer&>(parent));
}
