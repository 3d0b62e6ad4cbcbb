// The progress of the copies on the window's taskbar button too, where the
// shell offers it (Windows 7 and later); nothing elsewhere.
#pragma once

#include <cstdint>

#include "win/WinTypes.h"

struct ITaskbarList3;

namespace os::win32 {

class TaskbarProgress {
 public:
  TaskbarProgress() = default;
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // `done` of `total`; a total of 0 shows that something goes on, not how far.
  void Show(HWND window, std::uint64_t done, std::uint64_t total);
  void Clear(HWND window);

 private:
  bool Connect();

  ITaskbarList3* taskbar_ = nullptr;
  bool tried_ = false;
};

}  // namespace os::win32
