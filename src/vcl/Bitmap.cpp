/*
 * Computes in whole pixels where a picture lies in a client area; a picture that fits is only
 * centred.
 */
#include "vcl/Bitmap.h"

#include <algorithm>

namespace vcl {

Rect PlacePicture(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return {};
  int width = pictureWidth;
  int height = pictureHeight;
  if (width > clientWidth || height > clientHeight) {
    // Scale by the tighter of the two ratios; compare in integers to avoid drift.
    if (static_cast<long long>(clientWidth) * pictureHeight <=
        static_cast<long long>(clientHeight) * pictureWidth) {
      // A 400x200 picture in a 100x100 area: 100*200 <= 100*400, so the width becomes 100, the
      // height 200*100/400 = 50, and the result lies at (0, 25).
      width = clientWidth;
      height = std::max(
          1, static_cast<int>(static_cast<long long>(pictureHeight) * clientWidth / pictureWidth));
    } else {
      height = clientHeight;
      width = std::max(
          1, static_cast<int>(static_cast<long long>(pictureWidth) * clientHeight / pictureHeight));
    }
  }
  return Rect{(clientWidth - width) / 2, (clientHeight - height) / 2, width, height};
}

}  // namespace vcl
