// The picture on the form's surface: centred at its natural size, scaled down
// with its proportions kept, upright and in its colours, gone when hidden.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Win32Test.h"
#include "resources/Resources.h"
#include "vcl/Backend.h"
#include "vcl/ExtCtrls.h"

namespace vcl::win32::test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Red above, green below: a picture drawn upside down, or with red and blue
// swapped, or both, shows at once.
Bitmap RedOverGreen(int width, int height) {
  Bitmap picture{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool top = y < height / 2;
      picture.rgb.insert(picture.rgb.end(),
                         {std::uint8_t(top ? 255 : 0), std::uint8_t(top ? 0 : 255), 0});
    }
  return picture;
}

void ShowAndPaint(TForm& form) {
  form.Peer().Show();
  ::UpdateWindow(form.Handle());
  PumpFor(50);
}

TEST(ImagePeerTest, TheLogoIsCentredOnTheWhiteBackground) {
  RecordingForm form;
  auto* image = new TImage(&form);
  image->LoadJpeg(ostrel::resources::LogoPicture());
  ShowAndPaint(form);
  HWND window = form.Handle();
  EXPECT_NE(ClientPixel(window, 692 / 2, 433 / 2), kWhite);
  for (const POINT corner : {POINT{2, 2}, POINT{689, 2}, POINT{2, 430}, POINT{689, 430}})
    EXPECT_EQ(ClientPixel(window, corner.x, corner.y), kWhite) << corner.x << "," << corner.y;
  // Just outside the 128 x 128 picture, centred.
  EXPECT_EQ(ClientPixel(window, (692 - 128) / 2 - 2, 433 / 2), kWhite);
  image->Hide();
  ::UpdateWindow(window);
  EXPECT_EQ(ClientPixel(window, 692 / 2, 433 / 2), kWhite);
}

struct Placement {
  const char* name;
  int clientWidth, clientHeight;
  int pictureWidth, pictureHeight;
};

TEST(ImagePeerTest, PictureLandsWherePlacePictureSaysUprightAndInItsColours) {
  const Placement cases[] = {
      {"natural size", 692, 433, 100, 60},
      {"narrower client area", 200, 300, 400, 200},
      {"lower client area", 500, 80, 200, 200},
  };
  for (const Placement& c : cases) {
    RecordingForm form;
    form.ClientWidth = c.clientWidth;
    form.ClientHeight = c.clientHeight;
    TImage image(&form);
    auto peer = backend::CreateImagePeer(image, form.Peer());
    peer->SetPicture(RedOverGreen(c.pictureWidth, c.pictureHeight));
    ShowAndPaint(form);
    HWND window = form.Handle();
    RECT client;
    ::GetClientRect(window, &client);
    ASSERT_EQ(client.right, c.clientWidth) << c.name;
    const Rect place = PlacePicture(c.pictureWidth, c.pictureHeight, c.clientWidth, c.clientHeight);
    const int middleX = place.x + place.width / 2;
    // A few pixels in from the edges, where smoothing mixes the colours.
    EXPECT_EQ(ClientPixel(window, middleX, place.y + 2), kRed) << c.name;
    EXPECT_EQ(ClientPixel(window, middleX, place.y + place.height - 3), kGreen) << c.name;
    if (place.y >= 2) {
      EXPECT_EQ(ClientPixel(window, middleX, place.y - 2), kWhite) << c.name;
    }
    if (place.x >= 2) {
      EXPECT_EQ(ClientPixel(window, place.x - 2, place.y + 2), kWhite) << c.name;
    }
    EXPECT_EQ(ClientPixel(window, place.x + 2, place.y + 2), kRed) << c.name;
    EXPECT_EQ(ClientPixel(window, place.x + place.width - 3, place.y + place.height - 3), kGreen)
        << c.name;
  }
}

TEST(ImagePeerTest, AChildWindowCoversThePictureAndHidingItUncoversIt) {
  RecordingForm form;
  TImage image(&form);
  auto peer = backend::CreateImagePeer(image, form.Peer());
  peer->SetPicture(RedOverGreen(100, 60));
  HWND cover = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 0, 0, 10,
                                 10, form.Handle(), nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ShowAndPaint(form);
  HWND window = form.Handle();
  const int x = 692 / 2;
  const int y = (433 - 60) / 2 + 5;
  EXPECT_NE(ClientPixel(window, x, y), kRed);
  ::ShowWindow(cover, SW_HIDE);
  ::UpdateWindow(window);
  EXPECT_EQ(ClientPixel(window, x, y), kRed);
}

TEST(ImagePeerTest, APictureWithTooFewBytesDrawsNothing) {
  RecordingForm form;
  TImage image(&form);
  auto peer = backend::CreateImagePeer(image, form.Peer());
  Bitmap shortPicture = RedOverGreen(100, 60);
  shortPicture.rgb.resize(shortPicture.rgb.size() - 1);
  peer->SetPicture(shortPicture);
  ShowAndPaint(form);
  EXPECT_EQ(ClientPixel(form.Handle(), 692 / 2, 433 / 2), kWhite);
}

}  // namespace
}  // namespace vcl::win32::test

namespace vcl::win32::test {
namespace {

// The monitor's scale changes (or the window moves to a monitor of another
// scale): the window takes the rectangle the system suggests, its children
// follow, and the picture is drawn at the new scale.
TEST(DpiChangeTest, TheWindowTakesTheSuggestedRectangleAndThePictureTheNewScale) {
  struct Case {
    UINT dpi;
    RECT suggested;
  };
  const Case cases[] = {
      {144, {40, 30, 40 + 1050, 30 + 700}},
      {192, {10, 20, 10 + 1200, 20 + 960}},
      {96, {100, 80, 100 + 710, 80 + 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    RecordingForm form;
    TImage image(&form);
    auto peer = backend::CreateImagePeer(image, form.Peer());
    constexpr int kPicture = 100;
    peer->SetPicture(RedOverGreen(kPicture, kPicture));
    ShowAndPaint(form);
    HWND window = form.Handle();
    HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, window, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    RECT suggested = c.suggested;
    ::SendMessageW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(c.dpi, c.dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    RECT outer;
    ::GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, c.suggested.left);
    EXPECT_EQ(outer.top, c.suggested.top);
    EXPECT_EQ(outer.right, c.suggested.right);
    EXPECT_EQ(outer.bottom, c.suggested.bottom);
    RECT client;
    ::GetClientRect(window, &client);
    RECT childRect;
    ::GetClientRect(child, &childRect);
    EXPECT_EQ(childRect.right, client.right);
    EXPECT_EQ(childRect.bottom, client.bottom);
    ::DestroyWindow(child);
    ::UpdateWindow(window);
    PumpFor(50);
    // The picture's natural 100 pixels at 96 DPI, as many more as the scale says.
    const int size = kPicture * static_cast<int>(c.dpi) / 96;
    const Rect place = PlacePicture(size, size, client.right, client.bottom);
    ASSERT_EQ(place.width, size);
    const int middleX = place.x + place.width / 2;
    EXPECT_EQ(ClientPixel(window, middleX, place.y + 2), kRed);
    EXPECT_EQ(ClientPixel(window, middleX, place.y + place.height - 3), kGreen);
    EXPECT_EQ(ClientPixel(window, middleX, place.y - 3), kWhite);
    EXPECT_EQ(ClientPixel(window, middleX, place.y + place.height + 2), kWhite);
  }
}

// At 200 % the logo covers 256 x 256 pixels: drawn from its larger render it
// crosses each edge within a pixel, where the 128-pixel picture stretched
// would blend its colours over two or more. So few of its pixels may be none
// of its colours (teal, yellow, white).
TEST(ImagePeerTest, AtTwiceTheScaleTheLogoIsDrawnFromItsLargerRender) {
  RecordingForm form;
  auto* image = new TImage(&form);
  image->LoadJpeg(ostrel::resources::LogoPicture());
  ShowAndPaint(form);
  HWND window = form.Handle();
  ::SendMessageW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(192, 192), 0);
  ::UpdateWindow(window);
  PumpFor(50);
  RECT client{};
  ::GetClientRect(window, &client);
  const int left = (client.right - 256) / 2;
  const int top = (client.bottom - 256) / 2;
  const auto within = [](COLORREF pixel, int r, int g, int b, int tolerance) {
    return std::abs(GetRValue(pixel) - r) <= tolerance &&
           std::abs(GetGValue(pixel) - g) <= tolerance &&
           std::abs(GetBValue(pixel) - b) <= tolerance;
  };
  HDC dc = ::GetDC(window);
  int logo = 0;
  int blended = 0;
  for (int y = top; y < top + 256; y += 2)
    for (int x = left; x < left + 256; ++x) {
      const COLORREF pixel = ::GetPixel(dc, x, y);
      if (within(pixel, 255, 255, 255, 8)) continue;
      ++logo;
      if (!within(pixel, 16, 92, 97, 24) && !within(pixel, 242, 185, 66, 24) &&
          !within(pixel, 255, 255, 255, 24))
        ++blended;
    }
  ::ReleaseDC(window, dc);
  ASSERT_GT(logo, 256 * 128 / 2) << "no logo at 200 %";
  EXPECT_LT(static_cast<double>(blended) / logo, 0.07) << blended << " of " << logo;
}

}  // namespace
}  // namespace vcl::win32::test
