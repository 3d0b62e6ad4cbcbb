// The logo on screens above 100 % (GDK_SCALE): as large to the eye as at 100 %,
// and as sharp. A picture scaled up blurs every edge over several pixels; a
// drawing made for the scale crosses each edge within one. So the share of the
// logo's pixels that are none of its colours (teal, yellow, white) but a blend
// of two tells the one from the other without a reference picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness/LocalAppFixture.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

constexpr Rgb kTeal{16, 92, 97};
constexpr Rgb kYellow{242, 185, 66};
// The teal shape's width on the 128-pixel grid of the logo.
constexpr int kShapeWidth = 116;

// Of the pixels in `area` that are not the white background, the share that
// are none of the logo's colours.
double BlendedShare(const Image& picture, const Rect& area) {
  long logo = 0;
  long blended = 0;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) {
      const Rgb pixel = picture.at(x, y);
      if (pixel.Distance(kWhite) <= 8) continue;
      ++logo;
      if (pixel.Distance(kTeal) > 24 && pixel.Distance(kYellow) > 24 && pixel.Distance(kWhite) > 24)
        ++blended;
    }
  return logo == 0 ? 1.0 : static_cast<double>(blended) / logo;
}

class ScaledLogoTest : public LocalAppTest {};

TEST_F(ScaledLogoTest, TheLogoIsDrawnAtItsSizeAndSharpAtEachScale) {
  struct Row {
    int scale;
    double maxBlended;
  };
  // At 100 % the picture is shown as it is, JPEG noise and all; scaled up,
  // it is blended over about a seventh of its pixels.
  const Row rows[] = {{2, 0.07}, {3, 0.07}};
  for (const Row& row : rows) {
    SCOPED_TRACE("scale " + std::to_string(row.scale));
    // No server: the window shows the logo.
    Process launcher = XSession().StartLauncher({{"GDK_SCALE", std::to_string(row.scale)}});
    const WindowId window = WaitForLauncherWindow();
    ASSERT_NE(window, 0U);
    ASSERT_TRUE(WaitUntil([&] { return ShowsLogo(window); }, 20s));
    const Image picture = X().Capture(window);
    // The middle of the window: the window manager may show a note near its foot.
    const auto logo = picture.ContentBounds(kWhite, 8, picture.Bounds().Central(0.7));
    ASSERT_TRUE(logo.has_value());
    EXPECT_NEAR(logo->width, kShapeWidth * row.scale, 2 * row.scale) << logo->ToString();
    EXPECT_LT(BlendedShare(picture, *logo), row.maxBlended) << logo->ToString();
    launcher.Terminate();
  }
}

}  // namespace
}  // namespace ostrel::e2e
