// A fresh folder under the system's temporary folder, removed with all it holds.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace ostrel::test_support {

class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    wchar_t base[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, base);
    path_ =
        std::filesystem::path(base) / (L"ostrel-test-" + std::to_wstring(::GetCurrentProcessId()) +
                                       L"-" + std::to_wstring(++counter));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    // Copies keep the read-only attribute, which would stop the removal.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  // The path in the ANSI code page, with a closing backslash, as the drop folder
  // is spelled.
  [[nodiscard]] std::string Ansi() const { return path_.string() + "\\"; }

 private:
  std::filesystem::path path_;
};

}  // namespace ostrel::test_support
