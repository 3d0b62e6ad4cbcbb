// Which of the program's catalogs serves a user: the first of the user's
// languages that one is written for, the region's own before the language's
// ("pt_BR" before "pt").
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace text {

// The catalog ("de", "pt_BR") for `preferred`, the user's languages in order as
// the system names them ("de-DE", "de_AT.UTF-8", "zh-Hans-CN"), among those for
// which `exists` is true; empty when English serves (English comes first, or
// none of them has a catalog).
std::string ChooseCatalog(const std::vector<std::string>& preferred,
                          const std::function<bool(const std::string&)>& exists);

}  // namespace text
