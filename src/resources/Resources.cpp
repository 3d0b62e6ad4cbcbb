#include "resources/Resources.h"

#include <cstddef>

extern const unsigned char ostrel_icon32[];
extern const std::size_t ostrel_icon32_size;
extern const unsigned char ostrel_icon48[];
extern const std::size_t ostrel_icon48_size;
extern const unsigned char ostrel_logo[];
extern const std::size_t ostrel_logo_size;

namespace ostrel::resources {

TResourceBytes WindowIcon() { return {ostrel_icon32, ostrel_icon32_size}; }
TResourceBytes ApplicationIcon() { return {ostrel_icon48, ostrel_icon48_size}; }
TResourceBytes LogoPicture() { return {ostrel_logo, ostrel_logo_size}; }

}  // namespace ostrel::resources

// The class library takes the program's main icon from here, as it would take
// the main icon resource of an executable.
TResourceBytes vcl::MainIconResource() { return ostrel::resources::ApplicationIcon(); }
