// A fresh folder of its own for a test, removed with everything in it.
#pragma once

#include <filesystem>
#include <string_view>

namespace ostrel::test_support {

class TempFolder {
 public:
  // A new folder named `prefix`-XXXXXX under `parent`, by default the system's
  // temporary folder ($TMPDIR, else /tmp). Throws when it cannot be made.
  explicit TempFolder(std::string_view prefix = "ostrel-test",
                      const std::filesystem::path& parent = {});
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ostrel::test_support
