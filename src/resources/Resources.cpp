/*
 * Wraps picture arrays linked into the program as pointer and size pairs, without copying, and
 * maps the logo to its larger drawings.
 */
#include "resources/Resources.h"

extern const unsigned char ostrel_icon32[];
extern const std::size_t ostrel_icon32_size;
extern const unsigned char ostrel_icon48[];
extern const std::size_t ostrel_icon48_size;
extern const unsigned char ostrel_logo[];
extern const std::size_t ostrel_logo_size;
extern const unsigned char ostrel_logo_256[];
extern const std::size_t ostrel_logo_256_size;
extern const unsigned char ostrel_logo_384[];
extern const std::size_t ostrel_logo_384_size;

namespace ostrel::resources {

Bytes WindowIcon() { return {ostrel_icon32, ostrel_icon32_size}; }
Bytes ApplicationIcon() { return {ostrel_icon48, ostrel_icon48_size}; }
Bytes LogoPicture() { return {ostrel_logo, ostrel_logo_size}; }

std::vector<ScaledPicture> SharperPictures(Bytes picture) {
  // Compares addresses, not contents: a copy of the logo's bytes gets an empty list, as do both
  // icons.
  if (picture.data != ostrel_logo) return {};
  return {{2, {ostrel_logo_256, ostrel_logo_256_size}},
          {3, {ostrel_logo_384, ostrel_logo_384_size}}};
}

}  // namespace ostrel::resources
