// Makes the icon's images from the artwork: assets/icon128.png, opaque on
// white, gets its white surroundings taken away (transparent) and is scaled to
// each size the Windows icon holds that has no drawing of its own. Run by hand
// through scripts/make-icon-images.sh when the artwork changes; its output is
// committed, so the build needs no image tools.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

constexpr int kNearWhite = 240;

bool IsNearWhite(const unsigned char* pixel) {
  return pixel[0] >= kNearWhite && pixel[1] >= kNearWhite && pixel[2] >= kNearWhite;
}

// The white around the drawing, reached from the border over near-white
// pixels, becomes transparent; the drawing's rim, which the artwork blended
// with white, gets the alpha that blend implies and its own colour back.
void CutOutBackground(std::vector<unsigned char>& rgba, int width, int height) {
  std::vector<char> outside(static_cast<std::size_t>(width) * height, 0);
  std::vector<int> stack;
  for (int x = 0; x < width; ++x) stack.insert(stack.end(), {x, (height - 1) * width + x});
  for (int y = 0; y < height; ++y) stack.insert(stack.end(), {y * width, y * width + width - 1});
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    if (outside[at] || !IsNearWhite(&rgba[at * 4])) continue;
    outside[at] = 1;
    const int x = at % width;
    const int y = at / width;
    if (x > 0) stack.push_back(at - 1);
    if (x + 1 < width) stack.push_back(at + 1);
    if (y > 0) stack.push_back(at - width);
    if (y + 1 < height) stack.push_back(at + width);
  }
  for (int at = 0; at < width * height; ++at) {
    unsigned char* pixel = &rgba[at * 4];
    if (outside[at]) {
      pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
      continue;
    }
    const int x = at % width;
    const int y = at / width;
    const bool rim = (x > 0 && outside[at - 1]) || (x + 1 < width && outside[at + 1]) ||
                     (y > 0 && outside[at - width]) || (y + 1 < height && outside[at + width]);
    if (!rim) continue;
    // pixel = alpha * colour + (1 - alpha) * white; the palest channel tells
    // the least alpha that explains it.
    int lowest = 255;
    for (int c = 0; c < 3; ++c) lowest = std::min<int>(lowest, pixel[c]);
    const int alpha = std::max(1, 255 - lowest);
    for (int c = 0; c < 3; ++c)
      pixel[c] =
          static_cast<unsigned char>(std::clamp(255 - (255 - pixel[c]) * 255 / alpha, 0, 255));
    pixel[3] = static_cast<unsigned char>(alpha);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ARTWORK.png OUTPUT-PREFIX SIZE...\n", argv[0]);
    return 2;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, 4);
  if (pixels == nullptr) {
    std::fprintf(stderr, "%s: %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  std::vector<unsigned char> rgba(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  if (channels < 4) CutOutBackground(rgba, width, height);
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 256) return 2;
    std::vector<unsigned char> scaled(static_cast<std::size_t>(size) * size * 4);
    stbir_resize_uint8_srgb(rgba.data(), width, height, 0, scaled.data(), size, size, 0, 4, 3, 0);
    const std::string out = std::string(argv[2]) + std::to_string(size) + ".png";
    if (!stbi_write_png(out.c_str(), size, size, 4, scaled.data(), size * 4)) {
      std::fprintf(stderr, "%s cannot be written\n", out.c_str());
      return 1;
    }
  }
  return 0;
}
