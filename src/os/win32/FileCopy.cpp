// Windows backend of the file copy. Its caller is the drop handler, which copies
// every file dropped on the window into the drop folder under the file's own
// name; the web application reads that folder, so a name must never show up
// there with half its bytes, and a file that is already there must never be
// clobbered.
//
// CopyFile writes straight into the final name: readers can see the file grow,
// and nothing documents that a copy which fails half-way (or a process killed
// half-way) takes its partial file away again. So the bytes go first into a
// temporary of our own in the destination folder, made by CopyFileEx with
// COPY_FILE_FAIL_IF_EXISTS (it keeps the source's times and attributes as
// CopyFile does), and are then renamed to the final name by MoveFileEx in the
// same folder. Without MOVEFILE_REPLACE_EXISTING that rename fails when the name
// exists, at the moment of the rename, so another process creating the same
// name in between is never overwritten either. The temporary's name begins with
// a dot, as on Linux, so that listings that skip such names skip one that a
// crash left behind.
//
// The paths arrive in the code page of the file calls and are widened once, so
// that splitting off the folder never mistakes the second byte of a double-byte
// character for a separator.
#include "os/FileCopy.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace os {
namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

constexpr std::wstring_view kTempPrefix = L".ostrel-copy-";
constexpr int kTempNameAttempts = 100;

// The path as the "A" file calls read it: in the ANSI code page, or the OEM one
// after SetFileApisToOEM.
bool Widen(const char* text, std::wstring& out) {
  const UINT codePage = ::AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  const int needed = ::MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (needed <= 0) return false;
  out.resize(static_cast<std::size_t>(needed));
  if (::MultiByteToWideChar(codePage, 0, text, -1, out.data(), needed) != needed) return false;
  out.pop_back();  // the terminating NUL, which the string keeps by itself
  return true;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

// Temporary names only need to differ between attempts and processes: the
// copy into them refuses an existing name, so a clash costs one more attempt.
std::wstring TempName(const std::wstring& folder) {
  static thread_local std::uint64_t counter = 0;
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  std::uint64_t mixed = static_cast<std::uint64_t>(now.QuadPart) ^
                        (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                        (static_cast<std::uint64_t>(::GetCurrentThreadId()) << 16) ^
                        (++counter * 0x9E3779B97F4A7C15ULL);
  mixed ^= mixed >> 31;
  mixed *= 0xBF58476D1CE4E5B9ULL;
  mixed ^= mixed >> 29;
  std::wstring name = folder;
  name += kTempPrefix;
  for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(mixed >> shift) & 0xF];
  return name;
}

// A copy leaves the source's read-only attribute on the temporary, which
// DeleteFile refuses.
void RemoveTemp(const std::wstring& temp) {
  ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(temp.c_str());
}

DWORD CopyFileImpl(const char* existing, const char* newFile, bool failIfExists) {
  if (existing == nullptr || newFile == nullptr) return ERROR_INVALID_PARAMETER;
  std::wstring source;
  std::wstring target;
  if (!Widen(existing, source) || !Widen(newFile, target)) return ERROR_INVALID_NAME;

  // Checked up front only to spare the copying; the rename below is what
  // decides, atomically.
  const DWORD targetAttributes = ::GetFileAttributesW(target.c_str());
  if (targetAttributes != INVALID_FILE_ATTRIBUTES) {
    if (failIfExists) return ERROR_FILE_EXISTS;
    if ((targetAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ERROR_ACCESS_DENIED;
  }
  const DWORD sourceAttributes = ::GetFileAttributesW(source.c_str());
  if (sourceAttributes != INVALID_FILE_ATTRIBUTES &&
      (sourceAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return ERROR_ACCESS_DENIED;  // CopyFile's answer for a folder

  std::size_t nameStart = target.size();
  while (nameStart > 0 && !IsSeparator(target[nameStart - 1])) --nameStart;
  if (nameStart == target.size()) return ERROR_INVALID_NAME;  // "folder\" names no file
  const std::wstring folder = target.substr(0, nameStart);

  std::wstring temp;
  for (int attempt = 0;; ++attempt) {
    if (attempt == kTempNameAttempts) return ERROR_FILE_EXISTS;
    temp = TempName(folder);
    if (::CopyFileExW(source.c_str(), temp.c_str(), nullptr, nullptr, nullptr,
                      COPY_FILE_FAIL_IF_EXISTS))
      break;
    const DWORD error = ::GetLastError();
    // Someone else's file of that name: leave it, take another name.
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    RemoveTemp(temp);
    return error;
  }

  const DWORD moveFlags = failIfExists ? 0 : MOVEFILE_REPLACE_EXISTING;
  if (!::MoveFileExW(temp.c_str(), target.c_str(), moveFlags)) {
    DWORD error = ::GetLastError();
    RemoveTemp(temp);
    // MoveFileEx says "already exists" where CopyFile says "file exists".
    if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
    return error;
  }
  return ERROR_SUCCESS;
}

}  // namespace

BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists) {
  t_lastError = CopyFileImpl(existing, newFile, failIfExists != FALSE);
  return t_lastError == ERROR_SUCCESS ? TRUE : FALSE;
}

int GetLastCopyError() { return static_cast<int>(t_lastError); }

}  // namespace os
