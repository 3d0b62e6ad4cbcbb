/*
 * Rectangle arithmetic, colour distance and an in-memory RGB picture that can be measured,
 * compared, cropped and saved. Pixels lie row by row in pixels_, three bytes each, and both the
 * accessors and the writers rely on that layout. Methods that take an area first clip it to the
 * image, so an area reaching outside is measured only where it overlaps. Colours match when their
 * Rgb::Distance is within the tolerance. The PNG writer builds the whole file in memory from the
 * helpers above it.
 */
#include "support/x11/Image.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace ostrel::e2e {

Rect Rect::Intersect(const Rect& other) const {
  const int left = std::max(x, other.x);
  const int top = std::max(y, other.y);
  const int right = std::min(x + width, other.x + other.width);
  const int bottom = std::min(y + height, other.y + other.height);
  // Rectangles that merely touch do not overlap: x 0 with width 10 against x 10 gives left 10 and
  // right 10, hence a zero size rather than a negative one.
  if (right <= left || bottom <= top) return {left, top, 0, 0};
  return {left, top, right - left, bottom - top};
}

// Both the size and the halved margins round down: half of 100x50 at 0,0 is 50x25 at 25,12.
Rect Rect::Central(double fraction) const {
  const int w = static_cast<int>(width * fraction);
  const int h = static_cast<int>(height * fraction);
  return {x + (width - w) / 2, y + (height - h) / 2, w, h};
}

Rect Rect::Inset(int margin) const {
  // A margin too large for the rectangle gives a zero size, but the origin still moves by the full
  // margin.
  return {x + margin, y + margin, std::max(0, width - 2 * margin),
          std::max(0, height - 2 * margin)};
}

std::string Rect::ToString() const {
  std::ostringstream out;
  out << width << "x" << height << "+" << x << "+" << y;
  return out.str();
}

// The largest difference in a single channel, not a sum, so a tolerance of 10 lets every channel
// be off by 10 at once.
int Rgb::Distance(const Rgb& other) const {
  return std::max({std::abs(r - other.r), std::abs(g - other.g), std::abs(b - other.b)});
}

std::string Rgb::ToString() const {
  std::ostringstream out;
  // The conversion to int prints numbers; an 8-bit value would be streamed as a character.
  out << "rgb(" << int{r} << "," << int{g} << "," << int{b} << ")";
  return out.str();
}

Image::Image(int width, int height, Rgb fill)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
  // Widening before the multiplication keeps the byte count of a large image from overflowing int.
  pixels_.resize(static_cast<size_t>(width_) * height_ * 3);
  for (size_t i = 0; i < pixels_.size(); i += 3) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
  }
}

Rgb Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("Image::at(" + std::to_string(x) + "," + std::to_string(y) +
                            ") outside " + Bounds().ToString());
  }
  // In an image 10 wide, the pixel at 2,1 starts at byte (1 * 10 + 2) * 3 = 36.
  const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

void Image::set(int x, int y, Rgb colour) {
  // Unlike at(), writing outside the image is silently ignored.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
  pixels_[i] = colour.r;
  pixels_[i + 1] = colour.g;
  pixels_[i + 2] = colour.b;
}

double Image::FractionNear(Rgb colour, int tolerance, std::optional<Rect> area) const {
  const Rect r = area.value_or(Bounds()).Intersect(Bounds());
  // Without any overlap the answer is 0.0, which also avoids a division by zero.
  if (r.empty()) return 0.0;
  long near = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      if (Pixel(x, y).Distance(colour) <= tolerance) ++near;
    }
  }
  return static_cast<double>(near) / (static_cast<double>(r.width) * r.height);
}

std::optional<Rect> Image::ContentBounds(Rgb background, int tolerance,
                                         std::optional<Rect> area) const {
  const Rect r = area.value_or(Bounds()).Intersect(Bounds());
  // The bounds start inside out, so the first differing pixel sets all four, and right stays below
  // left if there is none or the area is empty.
  int left = r.x + r.width;
  int top = r.y + r.height;
  int right = r.x - 1;
  int bottom = r.y - 1;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      if (Pixel(x, y).Distance(background) <= tolerance) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < left) return std::nullopt;
  // Both edges are inclusive, hence the + 1: content in columns 3 to 7 is 5 wide.
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

// Counts exact colours with no tolerance, so slightly different shades compete with each other.
// Each colour is packed into one integer as the map key and unpacked at the end. On a tie the
// smallest key wins, because the map is ordered and max_element keeps the first maximum.
Rgb Image::DominantColour(std::optional<Rect> area) const {
  const Rect r = area.value_or(Bounds()).Intersect(Bounds());
  std::map<std::uint32_t, long> counts;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      const Rgb c = Pixel(x, y);
      ++counts[(std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b];
    }
  }
  if (counts.empty()) return kBlack;
  const auto best =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  return {static_cast<std::uint8_t>(best->first >> 16),
          static_cast<std::uint8_t>((best->first >> 8) & 0xff),
          static_cast<std::uint8_t>(best->first & 0xff)};
}

double Image::FractionDifferent(const Image& other, int tolerance) const {
  // Images of different sizes count as wholly different; two empty ones of the same size count as
  // equal.
  if (width_ != other.width_ || height_ != other.height_) return 1.0;
  if (empty()) return 0.0;
  long different = 0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (Pixel(x, y).Distance(other.Pixel(x, y)) > tolerance) ++different;
    }
  }
  return static_cast<double>(different) / (static_cast<double>(width_) * height_);
}

// The result has the size of the overlap, which may be smaller than the area asked for, and its
// pixel 0,0 is the overlap's corner.
Image Image::Crop(Rect area) const {
  const Rect r = area.Intersect(Bounds());
  Image result(r.width, r.height);
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) result.set(x, y, Pixel(r.x + x, r.y + y));
  }
  return result;
}

bool Image::MostlyBackgroundWithCentralContent(Rgb background, double minBackground,
                                               int tolerance) const {
  if (empty()) return false;
  if (FractionNear(background, tolerance) < minBackground) return false;
  // The central half in each direction is a quarter of the area; a single pixel there beyond the
  // tolerance is enough to count as content.
  return FractionNear(background, tolerance, Bounds().Central(0.5)) < 1.0;
}

namespace {

// PNG without compression: stored deflate blocks need no zlib and the files are
// only written for a person looking into a failed test.
std::uint32_t Crc32(const std::uint8_t* data, size_t size, std::uint32_t crc = 0) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xedb88320U ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Inverting on entry and on exit lets a caller pass an earlier result as crc to continue over
  // more data.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xffU] ^ (crc >> 8);
  return ~crc;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // The length field counts the data alone, while the checksum covers type and data but not the
  // length, so its start is taken after the length is written.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

bool Image::SavePng(const std::filesystem::path& path) const {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<size_t>(height_) * (width_ * 3 + 1));
  for (int y = 0; y < height_; ++y) {
    raw.push_back(0);  // filter: none
    const auto row = pixels_.begin() + static_cast<long>(y) * width_ * 3;
    raw.insert(raw.end(), row, row + static_cast<long>(width_) * 3);
  }
  std::vector<std::uint8_t> zlib{0x78, 0x01};
  // A stored block keeps its length in 16 bits, so longer data is split. A 200x200 image has 200 *
  // 601 = 120200 raw bytes, written as blocks of 65535 and 54665.
  constexpr size_t kBlock = 65535;
  // The test for offset 0 gives an image without rows its one, empty, final block.
  for (size_t offset = 0; offset < raw.size() || offset == 0; offset += kBlock) {
    const size_t size = std::min(kBlock, raw.size() - offset);
    const bool last = offset + size >= raw.size();
    // Each block starts with a byte marking the last one, then the length and its complement, both
    // low byte first.
    zlib.push_back(last ? 1 : 0);
    zlib.push_back(static_cast<std::uint8_t>(size & 0xff));
    zlib.push_back(static_cast<std::uint8_t>(size >> 8));
    zlib.push_back(static_cast<std::uint8_t>(~size & 0xff));
    zlib.push_back(static_cast<std::uint8_t>((~size >> 8) & 0xff));
    zlib.insert(zlib.end(), raw.begin() + static_cast<long>(offset),
                raw.begin() + static_cast<long>(offset + size));
    if (last) break;
  }
  // Adler-32, which closes a zlib stream, is taken over the raw rows without the block headers,
  // and unlike the block lengths it is stored high byte first.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521U;
    b = (b + a) % 65521U;
  }
  PutBigEndian(zlib, (b << 16) | a);

  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width_));
  PutBigEndian(header, static_cast<std::uint32_t>(height_));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace

  std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", zlib);
  PutChunk(file, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // A path that cannot be opened is reported here as false, since the failed stream ignores the
  // write.
  return static_cast<bool>(out);
}

bool Image::SavePpm(const std::filesystem::path& path) const {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width_ << " " << height_ << "\n255\n";
  // pixels_ already has the byte order that binary PPM wants, so it is written in one go without
  // row padding.
  out.write(reinterpret_cast<const char*>(pixels_.data()),
            static_cast<std::streamsize>(pixels_.size()));
  return static_cast<bool>(out);
}

}  // namespace ostrel::e2e
