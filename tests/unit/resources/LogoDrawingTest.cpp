// The logo's drawing (assets/logo.svg) is the artwork of its picture
// (assets/logo.jpg): rendered at the picture's size, it differs from it by
// little more than the picture's own JPEG noise. The larger renders embedded
// for screens above 100 % are the drawing's at 2 and 3 times that size.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "resources/Resources.h"

namespace {

using Pixbuf = std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)>;

Pixbuf FromBytes(ostrel::resources::Bytes bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, bytes.data, bytes.size, nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  g_object_unref(loader);
  return {pixbuf, g_object_unref};
}

Pixbuf DrawingAt(int size) {
  return {gdk_pixbuf_new_from_file_at_size(OSTREL_LOGO_DRAWING, size, size, nullptr),
          g_object_unref};
}

// The colour at (x, y) over white, as the window shows it.
std::array<double, 3> OnWhite(const GdkPixbuf* pixbuf, int x, int y) {
  const guchar* p = gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                    x * gdk_pixbuf_get_n_channels(pixbuf);
  const double alpha = gdk_pixbuf_get_has_alpha(pixbuf) ? p[3] / 255.0 : 1.0;
  return {p[0] * alpha + 255 * (1 - alpha), p[1] * alpha + 255 * (1 - alpha),
          p[2] * alpha + 255 * (1 - alpha)};
}

// The mean absolute difference of each channel, 0 to 255.
std::array<double, 3> MeanDifference(const GdkPixbuf* a, const GdkPixbuf* b) {
  std::array<double, 3> sum{};
  const int width = gdk_pixbuf_get_width(a);
  const int height = gdk_pixbuf_get_height(a);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto from = OnWhite(a, x, y);
      const auto to = OnWhite(b, x, y);
      for (int c = 0; c < 3; ++c) sum[c] += std::abs(from[c] - to[c]);
    }
  for (double& channel : sum) channel /= static_cast<double>(width) * height;
  return sum;
}

struct Comparison {
  const char* name;
  int size;
  // The picture compared with the drawing at `size`.
  ostrel::resources::Bytes (*picture)();
  double maxMeanDifference;
};

ostrel::resources::Bytes Picture() { return ostrel::resources::LogoPicture(); }
ostrel::resources::Bytes TwiceAsLarge() {
  return ostrel::resources::SharperPictures(ostrel::resources::LogoPicture()).at(0).png;
}
ostrel::resources::Bytes ThreeTimesAsLarge() {
  return ostrel::resources::SharperPictures(ostrel::resources::LogoPicture()).at(1).png;
}

TEST(LogoDrawingTest, TheDrawingIsThePicturesArtworkAndTheLargerRendersAreTheDrawings) {
  // The JPEG's noise along every edge allows a few levels; a gull, sun or line
  // out of place by a pixel, or a colour off, costs more.
  const Comparison cases[] = {
      {"the picture", 128, Picture, 6.0},
      {"the render at 200 %", 256, TwiceAsLarge, 1.0},
      {"the render at 300 %", 384, ThreeTimesAsLarge, 1.0},
  };
  for (const Comparison& row : cases) {
    SCOPED_TRACE(row.name);
    const Pixbuf drawing = DrawingAt(row.size);
    ASSERT_NE(drawing, nullptr) << "the drawing cannot be rendered: is librsvg2-common installed?";
    const Pixbuf picture = FromBytes(row.picture());
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(gdk_pixbuf_get_width(picture.get()), row.size);
    ASSERT_EQ(gdk_pixbuf_get_height(picture.get()), row.size);
    const auto difference = MeanDifference(drawing.get(), picture.get());
    for (int c = 0; c < 3; ++c) EXPECT_LT(difference[c], row.maxMeanDifference) << "channel " << c;
  }
}

TEST(LogoDrawingTest, OnlyTheLogoHasLargerRendersSmallestFirst) {
  const auto sharper = ostrel::resources::SharperPictures(ostrel::resources::LogoPicture());
  ASSERT_EQ(sharper.size(), 2U);
  EXPECT_EQ(sharper[0].scale, 2);
  EXPECT_EQ(sharper[1].scale, 3);
  EXPECT_TRUE(ostrel::resources::SharperPictures(ostrel::resources::WindowIcon()).empty());
  EXPECT_TRUE(ostrel::resources::SharperPictures({}).empty());
}

}  // namespace
