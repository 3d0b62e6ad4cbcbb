// The copy queue on Windows: a thread copies, the window's thread hears of it
// through a message-only window, in the order the worker posted. A drop that
// takes longer than a moment shows a bar at the foot of the window (current
// file, files and bytes done, a progress control, Cancel); items that were not
// copied are listed there at the end. Closing the window while copies run asks
// first.
//
// The window is the form's; the queue follows its resizes and hears its closes
// through a subclass, so that the form's own layout (every child over the
// whole client area) stays as it is and the bar is fitted in after it.
#include "os/CopyQueue.h"

// The system headers below need it first.
#include <windows.h>

#include <commctrl.h>
#include <shlwapi.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "os/CopyTexts.h"
#include "os/CopyWorker.h"
#include "os/FileCopy.h"
#include "os/win32/CopyProgressBar.h"
#include "os/win32/CopyQueueWin32.h"
#include "os/win32/TaskbarProgress.h"
#include "os/win32/Utf8.h"
#include "text/Translate.h"

namespace os {
namespace {

// A drop that has not ended after this long shows its progress.
constexpr UINT kShowProgressAfterMs = 500;
// Items named one by one in the report; the rest are counted.
constexpr std::size_t kReportedItems = 6;
constexpr wchar_t kPostClass[] = L"OstrelCopyQueue";
constexpr UINT kTaskDue = WM_APP + 1;
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kSubclassId = 0x0C09;
constexpr int kPostAttempts = 40;
constexpr DWORD kPostRetryMs = 50;

int CopyOne(const CopyItem& item, const CopyProgressRoutine& progress) {
  if (CopyFileWithProgressA(item.source.c_str(), item.destination.c_str(), TRUE, progress))
    return 0;
  return GetLastCopyError();
}

// The paths are the program's UTF-8, as the copy takes them; bytes that are no
// UTF-8 give no name (and no size).
std::wstring Widen(const std::string& text) {
  std::wstring wide;
  win32::Utf8ToWide(text, wide);
  return wide;
}

std::uint64_t SizeOf(const std::string& source) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!::GetFileAttributesExW(Widen(source).c_str(), GetFileExInfoStandard, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return 0;
  return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

std::wstring DisplayName(const std::string& path) {
  const std::wstring wide = Widen(path);
  const std::size_t slash = wide.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? wide : wide.substr(slash + 1);
}

std::wstring Size(std::uint64_t bytes) {
  wchar_t text[32] = {};
  if (::StrFormatByteSizeW(static_cast<LONGLONG>(bytes), text, 32) == nullptr)
    return win32::UiText(text::Format(P_("{count} byte", "{count} bytes", bytes),
                                      {{"count", std::to_string(bytes)}}));
  return text;
}

std::wstring SystemReason(int error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason =
      length > 0 && text != nullptr
          ? std::wstring(text, length)
          : win32::UiText(text::Format(_("error {code}"), {{"code", std::to_string(error)}}));
  if (text != nullptr) ::LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                             reason.back() == L'.' || reason.back() == L' '))
    reason.pop_back();
  return reason;
}

std::wstring ReasonOf(int error) {
  if (error == CopyWorker::kCancelled) return win32::UiText(_("copying was stopped"));
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return win32::UiText(_("a file of that name is already in the import folder"));
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return win32::UiText(_("not found"));
    case ERROR_ACCESS_DENIED:
      return win32::UiText(_("a folder, or not readable"));
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return win32::UiText(_("the disk is full"));
    default:
      return SystemReason(error);
  }
}

// The shared texts are UTF-8, as the program's text is; the bar shows them wide.
const CopyTextForms& TextForms() {
  static const CopyTextForms forms{
      [](const std::string& path) { return win32::WideToUtf8(DisplayName(path)); },
      [](std::uint64_t bytes) { return win32::WideToUtf8(Size(bytes)); },
      [](int error) { return win32::WideToUtf8(ReasonOf(error)); }};
  return forms;
}

// Tasks for the window's thread, run in the order posted. The message only
// says that tasks are waiting: they stay here, so that one that could not be
// announced (a full message queue) goes with the next.
class LoopPoster {
 public:
  explicit LoopPoster(std::function<void()> onShowTimer) : onShowTimer_(std::move(onShowTimer)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kPostClass;
    ::RegisterClassExW(&windowClass);
    window_ = ::CreateWindowExW(0, kPostClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
    if (window_ != nullptr)
      ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~LoopPoster() {
    if (window_ != nullptr && ::IsWindow(window_)) {
      ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      ::DestroyWindow(window_);
    }
  }
  LoopPoster(const LoopPoster&) = delete;
  LoopPoster& operator=(const LoopPoster&) = delete;

  // The worker's thread (or any other but the window's).
  void Post(std::function<void()> task) {
    {
      const std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    // A full message queue refuses the notice: the worker waits a little for
    // room rather than leave the task unannounced (a drop that never ends). A
    // task that still finds none goes with the next notice.
    for (int attempt = 0; attempt < kPostAttempts; ++attempt) {
      if (::PostMessageW(window_, kTaskDue, 0, 0) || !::IsWindow(window_)) return;
      ::Sleep(kPostRetryMs);
    }
  }

  void StartShowTimer() { ::SetTimer(window_, kShowTimer, kShowProgressAfterMs, nullptr); }
  void StopShowTimer() { ::KillTimer(window_, kShowTimer); }

 private:
  void RunWaiting() {
    for (;;) {
      std::function<void()> task;
      {
        const std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // The tasks are the worker's reports and the drop's completion; nothing
      // may unwind through the system's dispatch.
      try {
        task();
      } catch (...) {
      }
    }
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<LoopPoster*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && msg == kTaskDue) {
      self->RunWaiting();
      return 0;
    }
    if (self != nullptr && msg == WM_TIMER && wParam == kShowTimer) {
      self->StopShowTimer();
      self->onShowTimer_();
      return 0;
    }
    return ::DefWindowProcW(window, msg, wParam, lParam);
  }

  std::function<void()> onShowTimer_;
  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

class DesktopCopies {
 public:
  DesktopCopies()
      : poster_([this] { OnShowTimer(); }),
        worker_(CopyBackend{CopyOne, SizeOf,
                            [this](std::function<void()> task) { poster_.Post(std::move(task)); }}),
        bar_([this] { worker_.CancelAll(); }) {
    worker_.SetObserver({[this](const CopyStatus& status) { Progressed(status); },
                         [this](const CopyStatus& status) { Progressed(status); },
                         [this](const BatchEnd& end) { Ended(end); }});
  }
  ~DesktopCopies() {
    poster_.StopShowTimer();
    worker_.Shutdown();
    SetHost(nullptr);
  }
  DesktopCopies(const DesktopCopies&) = delete;
  DesktopCopies& operator=(const DesktopCopies&) = delete;

  CopyWorker& Worker() { return worker_; }

  void SetHost(HWND window) {
    HWND old = bar_.Host();
    if (window == old) return;
    if (old != nullptr && ::IsWindow(old)) ::RemoveWindowSubclass(old, OnHostMessage, kSubclassId);
    bar_.SetHost(window);
    if (window != nullptr)
      ::SetWindowSubclass(window, OnHostMessage, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  }

  void Queue(std::vector<CopyItem> items, std::function<void()> done) {
    const bool wasIdle = !worker_.Busy();
    worker_.Queue(std::move(items), std::move(done));
    if (wasIdle) poster_.StartShowTimer();
  }

  void Stop() {
    worker_.Shutdown();
    poster_.StopShowTimer();
    failures_.clear();
    bar_.Hide();
    taskbar_.Clear(bar_.Host());
  }

 private:
  void Progressed(const CopyStatus& status) {
    last_ = status;
    if (bar_.Visible() && !bar_.Reporting()) Show();
  }

  void Ended(const BatchEnd& end) {
    failures_.insert(failures_.end(), end.failures.begin(), end.failures.end());
    if (worker_.Busy()) return;
    poster_.StopShowTimer();
    taskbar_.Clear(bar_.Host());
    if (failures_.empty()) {
      bar_.Hide();
    } else {
      bar_.ShowReport(Report());
    }
    failures_.clear();
  }

  void Show() {
    const double fraction =
        last_.bytesTotal > 0 ? static_cast<double>(last_.bytesDone) / last_.bytesTotal : -1.0;
    bar_.ShowProgress(Widen(CopyProgressText(last_, TextForms())), fraction);
    taskbar_.Show(bar_.Host(), last_.bytesDone, last_.bytesTotal);
  }

  void OnShowTimer() {
    if (worker_.Busy()) Show();
  }

  std::wstring Report() const {
    return Widen(CopyFailureReport(failures_, kReportedItems, TextForms()));
  }

  static LRESULT CALLBACK OnHostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<DesktopCopies*>(data);
    switch (msg) {
      case WM_CLOSE:
        // Copies still running are stopped, whole, before the window may go;
        // or it stays.
        if (!win32::MayCloseDuringCopies(window)) return 0;
        break;
      case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE && !win32::MayCloseDuringCopies(window)) return 0;
        break;
      case WM_SIZE: {
        const LRESULT result = ::DefSubclassProc(window, msg, wParam, lParam);
        if (wParam != SIZE_MINIMIZED && self->bar_.Visible()) self->bar_.LayOut();
        return result;
      }
      case WM_DPICHANGED: {
        // The window takes its new size in its own handling; the bar's font and
        // heights follow.
        const LRESULT result = ::DefSubclassProc(window, msg, wParam, lParam);
        self->bar_.UpdateScale();
        return result;
      }
      case WM_NCDESTROY:
        ::RemoveWindowSubclass(window, OnHostMessage, kSubclassId);
        self->bar_.SetHost(nullptr);
        break;
      default:
        break;
    }
    return ::DefSubclassProc(window, msg, wParam, lParam);
  }

  LoopPoster poster_;
  CopyWorker worker_;
  win32::CopyProgressBar bar_;
  win32::TaskbarProgress taskbar_;
  CopyStatus last_;
  std::vector<CopyFailure> failures_;
};

DesktopCopies& Copies() {
  static DesktopCopies copies;
  return copies;
}

// Comctl32 before version 6 has no task dialog: found at run time.
using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

TaskDialogIndirectFunction TaskDialogIndirectOrNull() {
  HMODULE controls = ::GetModuleHandleW(L"comctl32.dll");
  if (controls == nullptr) controls = ::LoadLibraryW(L"comctl32.dll");
  if (controls == nullptr) return nullptr;
  return reinterpret_cast<TaskDialogIndirectFunction>(
      reinterpret_cast<void*>(::GetProcAddress(controls, "TaskDialogIndirect")));
}

bool AskToStop(HWND parent) {
  wchar_t title[256] = {};
  if (parent != nullptr) ::GetWindowTextW(parent, title, 256);
  enum { kKeep = 100, kStop = 101 };
  const std::wstring question =
      win32::UiText(_("Files are still being copied. Stop copying and close?"));
  const std::wstring detail = win32::UiText(
      _("Files copied so far stay in the import folder; the file being copied is left out."));
  if (TaskDialogIndirectFunction taskDialog = TaskDialogIndirectOrNull()) {
    const std::wstring keep = win32::UiLabel(_("_Keep copying"));
    const std::wstring stop = win32::UiLabel(_("_Stop copying"));
    const TASKDIALOG_BUTTON buttons[] = {{kKeep, keep.c_str()}, {kStop, stop.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = parent;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = title;
    config.pszMainInstruction = question.c_str();
    config.pszContent = detail.c_str();
    config.cButtons = 2;
    config.pButtons = buttons;
    config.nDefaultButton = kKeep;
    int answer = 0;
    if (SUCCEEDED(taskDialog(&config, &answer, nullptr, nullptr))) return answer == kStop;
  }
  // Without a task dialog the buttons cannot be named: Yes stops.
  const std::wstring text = question + L"\n\n" + detail;
  return ::MessageBoxW(parent, text.c_str(), title, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
         IDYES;
}

}  // namespace

void QueueCopies(std::vector<CopyItem> items, std::function<void()> done) {
  Copies().Queue(std::move(items), std::move(done));
}

namespace win32 {

void SetCopyProgressWindow(HWND window) { Copies().SetHost(window); }

bool MayCloseDuringCopies(HWND parent) {
  if (!Copies().Worker().Busy()) return true;
  if (!AskToStop(parent)) return false;
  Copies().Stop();
  return true;
}

}  // namespace win32
}  // namespace os
