// The form's design size is at 96 DPI: on a monitor of another scale the window
// is made that much larger before it first shows. The scale is the system's
// setting, which a process reads when it starts, so the form is made in a
// second run of this program with the setting changed for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Win32Test.h"

namespace vcl::win32::test {
namespace {

constexpr char kChildVariable[] = "OSTREL_DPI_CHILD";
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// The setting of the scale, put back as it was when the test ends.
class ScaleSetting {
 public:
  explicit ScaleSetting(DWORD dpi) {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                      &key_, nullptr);
    DWORD size = sizeof old_;
    had_ = ::RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_),
                              &size) == ERROR_SUCCESS;
    ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                     sizeof dpi);
  }
  ~ScaleSetting() {
    if (had_)
      ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_),
                       sizeof old_);
    else
      ::RegDeleteValueW(key_, L"LogPixels");
    ::RegCloseKey(key_);
  }
  ScaleSetting(const ScaleSetting&) = delete;
  ScaleSetting& operator=(const ScaleSetting&) = delete;

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false;
};

// This program again, only this test, in the child's part; its exit code.
DWORD RunChild(int dpi) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_color=no --gtest_filter=DpiCreationTest.*";
  ::SetEnvironmentVariableA(kChildVariable, std::to_string(dpi).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &process);
  ::SetEnvironmentVariableA(kChildVariable, nullptr);
  if (!started) return 0xFFFFFFFF;
  ::WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 0xFFFFFFFF;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return code;
}

TEST(DpiCreationTest, TheDesignSizeIsScaledToTheScaleOfTheMonitor) {
  if (const char* child = std::getenv(kChildVariable); child != nullptr) {
    const int dpi = std::atoi(child);
    RecordingForm form;
    RECT client;
    ::GetClientRect(form.Handle(), &client);
    EXPECT_EQ(client.right, ::MulDiv(692, dpi, 96));
    EXPECT_EQ(client.bottom, ::MulDiv(433, dpi, 96));
    return;
  }
  // 125 % and 150 %: larger ones would not fit the test's 1280 x 1024 desktop,
  // to which the system limits a window.
  for (const int dpi : {120, 144}) {
    SCOPED_TRACE(dpi);
    const ScaleSetting setting(static_cast<DWORD>(dpi));
    EXPECT_EQ(RunChild(dpi), 0u) << "the form in the second run is not " << ::MulDiv(692, dpi, 96)
                                 << " x " << ::MulDiv(433, dpi, 96);
  }
}

}  // namespace
}  // namespace vcl::win32::test
