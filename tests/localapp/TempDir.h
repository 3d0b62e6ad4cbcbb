/*
 * Ties a uniquely named directory to an object's lifetime; copying is disabled so that two objects
 * never delete the same tree.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace ostrel::localapp::test {

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-localapp-XXXXXX");
    // mkdtemp rewrites the trailing X characters in place, so pattern holds the real name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::filesystem::filesystem_error("mkdtemp",
                                              std::error_code(errno, std::generic_category()));
    }
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // Collects a failed removal's error, because an exception leaving a destructor would terminate
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ostrel::localapp::test
