#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "DropFolder.h"

namespace ostrel::localapp {

struct ClearOutcome {
  std::size_t removed = 0;
  std::size_t failed = 0;
};

// `lastClear` is set when the page is shown right after the clear button was used.
std::string RenderImportPage(std::string_view folder, const DropFolderListing& listing,
                             const std::optional<ClearOutcome>& lastClear);

}  // namespace ostrel::localapp
