#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::localapp {

struct DroppedFile {
  std::string name;
  std::uintmax_t size = 0;
  std::int64_t modifiedNs = 0;  // since the epoch
};

struct DropFolderListing {
  bool readable = false;
  std::string error;               // why the folder could not be read
  std::vector<DroppedFile> files;  // newest first
};

struct ClearResult {
  bool readable = false;
  std::size_t removed = 0;
  std::size_t failed = 0;
};

// Only regular files directly inside the folder count: symlinks are never followed, so nothing
// outside the folder is ever shown or touched.
DropFolderListing ListDropFolder(const std::string& folder);

// Removes what ListDropFolder would show, naming each file relative to the opened folder, so
// that neither a request nor a swapped-in symlink can steer the removal elsewhere.
ClearResult ClearDropFolder(const std::string& folder);

}  // namespace ostrel::localapp
