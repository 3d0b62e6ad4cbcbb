#include "os/win32/TaskbarProgress.h"

#include <objbase.h>
#include <shobjidl.h>

namespace os::win32 {

// Held only while copies show: at the program's end, when this goes, COM may be
// shut down already, and the interface is not released then.
TaskbarProgress::~TaskbarProgress() = default;

// Once per showing, on the window's thread, whose apartment the program set
// up; a shell without the interface leaves the taskbar alone.
bool TaskbarProgress::Connect() {
  if (tried_) return taskbar_ != nullptr;
  tried_ = true;
  void* object = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                &object)) ||
      object == nullptr)
    return false;
  taskbar_ = static_cast<ITaskbarList3*>(object);
  if (FAILED(taskbar_->HrInit())) {
    taskbar_->Release();
    taskbar_ = nullptr;
  }
  return taskbar_ != nullptr;
}

void TaskbarProgress::Show(HWND window, std::uint64_t done, std::uint64_t total) {
  if (window == nullptr || !Connect()) return;
  if (total == 0) {
    taskbar_->SetProgressState(window, TBPF_INDETERMINATE);
    return;
  }
  taskbar_->SetProgressState(window, TBPF_NORMAL);
  taskbar_->SetProgressValue(window, done < total ? done : total, total);
}

void TaskbarProgress::Clear(HWND window) {
  tried_ = false;
  if (taskbar_ == nullptr) return;
  if (window != nullptr && ::IsWindow(window)) taskbar_->SetProgressState(window, TBPF_NOPROGRESS);
  taskbar_->Release();
  taskbar_ = nullptr;
}

}  // namespace os::win32
