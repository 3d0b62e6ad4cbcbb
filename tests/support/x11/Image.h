// Pictures of the screen, for checking what a person would see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::e2e {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle; in root-window coordinates unless said otherwise.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  Point Centre() const { return {x + width / 2, y + height / 2}; }
  bool contains(Point p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  Rect Intersect(const Rect& other) const;
  // The middle part, `fraction` of the width and of the height.
  Rect Central(double fraction) const;
  // Shrunk by `margin` on every side.
  Rect Inset(int margin) const;
  std::string ToString() const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  // Largest difference over the three channels.
  int Distance(const Rgb& other) const;
  std::string ToString() const;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};

// An RGB picture; coordinates are relative to its own top-left corner.
class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgb fill = kBlack);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  Rect Bounds() const { return {0, 0, width_, height_}; }

  Rgb at(int x, int y) const;
  Rgb at(Point p) const { return at(p.x, p.y); }
  void set(int x, int y, Rgb colour);

  // Share of the pixels in `area` (clipped to the image) within `tolerance` of
  // `colour`; 0 for an empty area.
  double FractionNear(Rgb colour, int tolerance, std::optional<Rect> area = std::nullopt) const;
  // The smallest rectangle holding every pixel farther than `tolerance` from
  // `background`, or std::nullopt when there is none.
  std::optional<Rect> ContentBounds(Rgb background, int tolerance,
                                    std::optional<Rect> area = std::nullopt) const;
  // The colour most pixels in `area` have.
  Rgb DominantColour(std::optional<Rect> area = std::nullopt) const;
  // Share of pixels that differ by more than `tolerance` between two pictures of
  // the same size (1 when the sizes differ).
  double FractionDifferent(const Image& other, int tolerance = 0) const;

  Image Crop(Rect area) const;

  // A page that has loaded but shows little: at least `minBackground` of the
  // picture is `background`, and the central part is not all background.
  bool MostlyBackgroundWithCentralContent(Rgb background = kWhite, double minBackground = 0.5,
                                          int tolerance = 16) const;

  // Writes a PNG (no external tools needed). Returns false on I/O failure.
  bool SavePng(const std::filesystem::path& path) const;
  bool SavePpm(const std::filesystem::path& path) const;

 private:
  Rgb Pixel(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;  // RGB, row by row
};

}  // namespace ostrel::e2e
