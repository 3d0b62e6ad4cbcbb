// The texts through the system's gettext, from the catalogs installed with the
// program (or, run from its build tree, those built beside it), in the
// language of the desktop's settings (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
#pragma once

#include <string>

namespace text::gettext {

// Takes the user's locale, binds the program's domain to its catalog folder
// and makes it the texts' source. Returns the folder used.
std::string UseGettext();

// The catalog folder of the program at `programPath`: "locale" beside it when
// it holds catalogs (the build tree), else `fromProgramFolder` relative to the
// program's folder (the installed share/locale).
std::string LocaleFolder(const std::string& programPath, const std::string& fromProgramFolder);

}  // namespace text::gettext
