/*
 * Picks a catalog from the module's resources and makes it the source of the texts.
 * UseBuiltInCatalog passes the user's languages to ChooseCatalog, which tests candidates with
 * HasCatalog; the chosen resource is then parsed by MoCatalog and installed. If no language fits
 * or the resource cannot be read, it returns an empty string and leaves the active catalog alone.
 */
#include "text/win32/BuiltInCatalog.h"

#include <memory>
#include <optional>

#include "text/LanguageChoice.h"
#include "text/mo/MoCatalog.h"

namespace text::win32 {

namespace {

// "pt_BR" becomes "CATALOG_pt_BR", the name its resource must carry.
std::wstring ResourceName(const std::string& language) {
  std::wstring name = L"CATALOG_";
  for (char letter : language) name += static_cast<wchar_t>(letter);
  return name;
}

std::string Narrow(const wchar_t* text) {
  std::string out;
  // Language names are ASCII.
  for (; *text != L'\0'; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

std::optional<std::string_view> CatalogBytes(HMODULE module, const std::string& language) {
  HRSRC found = ::FindResourceW(module, ResourceName(language).c_str(), MAKEINTRESOURCEW(10));
  if (found == nullptr) return std::nullopt;
  HGLOBAL loaded = ::LoadResource(module, found);
  const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (data == nullptr) return std::nullopt;
  // A view of the module's own memory, valid while the module stays loaded; nothing has to be
  // freed.
  return std::string_view(static_cast<const char*>(data), ::SizeofResource(module, found));
}

}  // namespace

std::vector<std::string> PreferredUiLanguages() {
  std::vector<std::string> languages;
  ULONG count = 0;
  ULONG size = 0;
  // The first call has no buffer and just reports the size needed, in characters with the closing
  // NULs.
  if (::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
    std::wstring buffer(size, L'\0');
    if (::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &size)) {
      // Each name ends with a NUL and an empty one ends the list: "de-DE", NUL, "en-US", NUL, NUL
      // gives two.
      for (const wchar_t* name = buffer.c_str(); *name != L'\0'; name += wcslen(name) + 1)
        languages.push_back(Narrow(name));
    }
  }
  // Older systems, and a list that came back empty: the one interface language.
  if (languages.empty()) {
    const std::string name = LanguageName(::GetUserDefaultUILanguage());
    if (!name.empty()) languages.push_back(name);
  }
  return languages;
}

std::string LanguageName(LANGID id) {
  // The neutral language would stand for the user's default: no language of its own.
  if (PRIMARYLANGID(id) == LANG_NEUTRAL) return {};
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  // The result counts the closing NUL and is 0 on failure.
  if (::LCIDToLocaleName(MAKELCID(id, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) <= 0)
    return {};
  return Narrow(name);
}

bool HasCatalog(HMODULE module, const std::string& language) {
  return CatalogBytes(module, language).has_value();
}

std::string UseBuiltInCatalog(HMODULE module) {
  const std::string language =
      ChooseCatalog(PreferredUiLanguages(),
                    [module](const std::string& name) { return HasCatalog(module, name); });
  if (language.empty()) return {};
  const auto bytes = CatalogBytes(module, language);
  if (!bytes) return {};
  auto catalog = MoCatalog::Read(*bytes);
  if (!catalog) return {};
  // The program's texts come from it until the process ends.
  static std::unique_ptr<MoCatalog> kept;
  // UseCatalog stores the address alone, so the catalog moves out of this function's local before
  // it is installed.
  kept = std::make_unique<MoCatalog>(std::move(*catalog));
  UseCatalog(kept.get());
  return language;
}

}  // namespace text::win32
