// Where a download is written until it is whole. The engine writes into a
// private folder of ours made beside the chosen file (same file system), and
// only a complete file is moved to the chosen name with one rename: a file
// being replaced stays whole until then, and whatever is at the chosen name
// (a symbolic link too, dangling or not) is replaced itself, never followed.
#pragma once

#include <optional>
#include <string>

namespace browser::webkitgtk {

class DownloadStaging {
 public:
  // Prepares writing `chosen` (an absolute path). Empty, with `error` set, when
  // the chosen name is a folder or the folder cannot be written.
  static std::optional<DownloadStaging> Prepare(const std::string& chosen, std::string* error);

  DownloadStaging(DownloadStaging&& other) noexcept;
  DownloadStaging& operator=(DownloadStaging&& other) noexcept;
  DownloadStaging(const DownloadStaging&) = delete;
  DownloadStaging& operator=(const DownloadStaging&) = delete;
  // Discards what was written unless committed.
  ~DownloadStaging();

  // Where the engine is to write.
  [[nodiscard]] std::string EnginePath() const;
  // The complete file takes the chosen name; false, with `error` set, and
  // everything written removed, when it cannot.
  bool Commit(std::string* error);
  // Removes everything written so far; the chosen name keeps what it had.
  void Discard();
  [[nodiscard]] bool Open() const { return folder_ >= 0; }

 private:
  DownloadStaging(int folder, std::string folderPath, std::string name, std::string staging);
  void RemoveStaging();

  int folder_ = -1;  // the chosen folder, opened once so that it cannot change under us
  std::string folderPath_;
  std::string name_;
  std::string staging_;  // our folder's name inside it
};

}  // namespace browser::webkitgtk
