#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/Shell.h"
#include "support/win32/TempFolder.h"

namespace {

TEST(ShellTest, ReportsWhetherAHandlerStarted) {
  // Nothing here starts a program: a missing file has no handler to run, and
  // an empty name is not handed to the shell at all.
  EXPECT_FALSE(os::ShellExecuteA(nullptr, "open", "C:\\ostrel-no-such-folder\\plan.doc", nullptr,
                                 nullptr, SW_SHOWMAXIMIZED));
  EXPECT_FALSE(os::ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOWMAXIMIZED));
  EXPECT_FALSE(os::ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, SW_SHOWNORMAL));
}

std::string Utf8(const std::wstring& wide) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
  return text;
}

TEST(ShellTest, AFileNamedInAnyScriptIsFoundUnderItsName) {
  // A program under names that code page 1252 lacks: the shell finds and
  // starts it only if every letter reaches it. It ends at once.
  const ostrel::test_support::TempFolder folder;
  wchar_t system[MAX_PATH];
  ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
  const std::wstring program = std::wstring(system) + L"\\cmd.exe";
  std::vector<std::wstring> copies;
  for (const std::wstring name :
       {L"\u041e\u0442\u0447\u0451\u0442.exe", L"\u6587\u66f8.exe", L"emoji-\U0001F600.exe"}) {
    SCOPED_TRACE(Utf8(name));
    copies.push_back((folder.Path() / name).wstring());
    ASSERT_TRUE(::CopyFileW(program.c_str(), copies.back().c_str(), FALSE)) << ::GetLastError();
    EXPECT_TRUE(os::ShellExecuteA(nullptr, "open", (folder.Ansi() + Utf8(name)).c_str(),
                                  "/c exit 0", nullptr, SW_HIDE));
  }
  // The started programs end at once; their files go once they have (a
  // folder of this process's id is made again by a later run).
  for (const std::wstring& copy : copies)
    for (int attempt = 0; attempt < 100 && !::DeleteFileW(copy.c_str()); ++attempt) ::Sleep(50);
}

}  // namespace
