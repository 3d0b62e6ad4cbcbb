// The catalogs built into the program as resources (RCDATA named CATALOG_<lang>,
// e.g. CATALOG_DE, each a compiled .mo), the one for the user's interface
// language chosen at start-up.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace text::win32 {

// The user's interface languages, most preferred first, as the system names
// them ("de-DE").
std::vector<std::string> PreferredUiLanguages();

// The system's name of the language `id` ("de-AT" for 0x0C07); empty if unknown
// or neutral.
std::string LanguageName(LANGID id);

// Whether `module` holds a catalog for `language` ("de", "pt_BR").
bool HasCatalog(HMODULE module, const std::string& language);

// Chooses the catalog for the user's interface languages among those in
// `module` and makes it the texts' source. Returns its language; empty when
// the texts stay English (English preferred, no catalog, or a catalog that
// cannot be read).
std::string UseBuiltInCatalog(HMODULE module);

}  // namespace text::win32
