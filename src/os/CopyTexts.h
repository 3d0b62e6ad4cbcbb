// The copy bar's texts, the same on every desktop: the line shown while a drop
// is copied and the report of what it left out. The backends supply how a
// file's name, a size and a failure's reason are shown there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "os/CopyWorker.h"

namespace os {

struct CopyTextForms {
  std::function<std::string(const std::string& path)> name;
  std::function<std::string(std::uint64_t bytes)> size;
  std::function<std::string(int error)> reason;
};

// "Copying <name> — 1 of 3 files, 2 MB of 6 MB (1 more drops waiting)".
std::string CopyProgressText(const CopyStatus& status, const CopyTextForms& forms);

// "N items were not copied:", up to `named` of them with their reason, the
// rest counted; the items left out on request counted apart.
std::string CopyFailureReport(const std::vector<CopyFailure>& failures, std::size_t named,
                              const CopyTextForms& forms);

}  // namespace os
