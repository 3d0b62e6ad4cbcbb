/*
 * Connects the texts to the C library's gettext: UseGettext sets the locale, finds the catalog
 * folder from the running program's path, binds the domain to it and installs a GettextCatalog.
 */
#include "text/gettext/Gettext.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

#include "text/Translate.h"

namespace text::gettext {

namespace {

constexpr char kDomain[] = OSTREL_TEXT_DOMAIN;

class GettextCatalog : public Catalog {
 public:
  // dgettext returns msgid itself, not nullptr, when it has no translation; Translate passes that
  // on as the English.
  const char* Find(const char* msgid) const override { return dgettext(kDomain, msgid); }
  const char* FindPlural(const char* singular, const char* plural,
                         unsigned long count) const override {
    return dngettext(kDomain, singular, plural, count);
  }
};

std::string RunningProgramPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

}  // namespace

std::string LocaleFolder(const std::string& programPath, const std::string& fromProgramFolder) {
  const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
  std::error_code error;
  const std::filesystem::path beside = folder / "locale";
  // With an empty path, "locale" would be looked for in the current directory.
  if (!programPath.empty() && std::filesystem::is_directory(beside, error)) return beside.string();
  // For example, /usr/bin/x and "../share/locale" give /usr/share/locale.
  return (folder / fromProgramFolder).lexically_normal().string();
}

std::string UseGettext() {
  // Without this the process stays in the "C" locale, where gettext translates nothing.
  std::setlocale(LC_ALL, "");
  const std::string folder = LocaleFolder(RunningProgramPath(), OSTREL_LOCALE_FROM_PROGRAM_FOLDER);
  bindtextdomain(kDomain, folder.c_str());
  // GTK shows UTF-8 whatever the locale's character set is.
  bind_textdomain_codeset(kDomain, "UTF-8");
  // Static because UseCatalog keeps the address alone.
  static const GettextCatalog catalog;
  UseCatalog(&catalog);
  return folder;
}

}  // namespace text::gettext
