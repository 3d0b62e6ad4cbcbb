/*
 * Registers a program name for the current standards mode in the registry. The overload without
 * arguments finds the running program's file name and passes it to the other one, which looks for
 * an existing value under both roots and writes one for the current user only if neither has it.
 */
#include "browser/webbrowser/BrowserEmulation.h"

namespace browser::webbrowser {
namespace {

constexpr wchar_t kFeatureKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

bool HasValue(HKEY root, const std::wstring& program) {
  HKEY key = nullptr;
  // A key that is missing or cannot be opened counts as having no value.
  if (RegOpenKeyExW(root, kFeatureKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  // With no buffers for type or data the query only tests that the value exists, so a value of any
  // type or content counts as set.
  const bool found =
      RegQueryValueExW(key, program.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

}  // namespace

EmulationResult EnsureBrowserEmulation(const std::wstring& program) {
  if (program.empty()) return EmulationResult::kFailed;
  if (HasValue(HKEY_CURRENT_USER, program) || HasValue(HKEY_LOCAL_MACHINE, program))
    return EmulationResult::kAlreadySet;
  HKEY key = nullptr;
  // Creates the key if it is missing and opens it otherwise.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kFeatureKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return EmulationResult::kFailed;
  const DWORD mode = kCurrentStandardsMode;
  const LONG written = RegSetValueExW(key, program.c_str(), 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&mode), sizeof(mode));
  RegCloseKey(key);
  return written == ERROR_SUCCESS ? EmulationResult::kWritten : EmulationResult::kFailed;
}

EmulationResult EnsureBrowserEmulation() {
  std::wstring program(32768, L'\0');  // the longest path Windows has
  const DWORD length =
      GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  // On truncation the call returns the full buffer size, so a length equal to it means a cut-off
  // path, not a usable name.
  if (length == 0 || length >= program.size()) return EmulationResult::kFailed;
  program.resize(length);
  // Keeps what follows the last separator: "C:\Apps\Ostrel.exe" becomes "Ostrel.exe".
  const auto separator = program.find_last_of(L"\\/");
  if (separator != std::wstring::npos) program.erase(0, separator + 1);
  return EnsureBrowserEmulation(program);
}

}  // namespace browser::webbrowser
