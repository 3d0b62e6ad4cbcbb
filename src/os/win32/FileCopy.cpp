// Windows backend of the file copy. Its caller is the drop handler, which copies
// every file dropped on the window into the drop folder under the file's own
// name; the web application reads that folder, so a name must never show up
// there with half its bytes, and a file that is already there must never be
// clobbered.
//
// CopyFile writes straight into the final name: readers can see the file grow,
// and nothing documents that a copy which fails half-way (or a process killed
// half-way) takes its partial file away again. So the bytes go first into a
// temporary of our own in the destination folder and are then renamed to the
// final name by MoveFileEx in the same folder. Without
// MOVEFILE_REPLACE_EXISTING that rename fails when the name exists, at the
// moment of the rename, so another process creating the same name in between is
// never overwritten either.
//
// A leading dot hides nothing on Windows: the temporary is created hidden and
// temporary (CREATE_NEW, so never someone else's file), which keeps it out of
// listings and tells the system it need not hurry its bytes to disk. A crash or
// power cut mid-copy thus leaves a hidden file, never a visible partial one.
// The copy is made here rather than by CopyFileEx because CopyFileEx gives the
// new file the source's attributes from its creation on and does not document
// what it does to attributes set on the way. Once the bytes are complete, the
// temporary takes the source's attributes and modification time, as CopyFile
// gives them, and only then the final name; named streams (the mark of a file
// downloaded from the Internet is one) are copied along as CopyFile does.
//
// The paths arrive in UTF-8, the program's single-byte text, and are widened
// once: every name keeps its letters whatever the system's code page, and
// splitting off the folder works on whole characters.
#include "os/FileCopy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/win32/FileCopyHook.h"
#include "os/win32/Utf8.h"

namespace os {
namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

constexpr std::wstring_view kTempPrefix = L".ostrel-copy-";
constexpr int kTempNameAttempts = 100;
constexpr DWORD kCopyChunk = 1024 * 1024;
// What the temporary carries while it is not complete.
constexpr DWORD kTemporaryMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;
// The source's attributes that CopyFile gives the copy.
constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

CopyTemporaryHook& TemporaryHook() {
  static CopyTemporaryHook hook;
  return hook;
}

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle Own(HANDLE handle) { return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle); }

bool Widen(const char* text, std::wstring& out) { return win32::Utf8ToWide(text, out); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

// Temporary names only need to differ between attempts and processes: creating
// them refuses an existing name, so a clash costs one more attempt.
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

// Hidden, read-only and system files refuse DeleteFile until their attributes
// are cleared.
void RemoveTemp(const std::wstring& temp) {
  ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(temp.c_str());
}

// Asked between chunks of the file's own bytes; null when nobody watches.
using Progress = const CopyProgressRoutine*;

// Every byte from `from` to `to`, from where each stands.
DWORD CopyBytes(HANDLE from, HANDLE to, Progress progress = nullptr) {
  std::vector<char> buffer(kCopyChunk);
  std::uint64_t copied = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(from, buffer.data(), kCopyChunk, &got, nullptr)) return ::GetLastError();
    if (got == 0) return ERROR_SUCCESS;
    for (DWORD done = 0; done < got;) {
      DWORD put = 0;
      if (!::WriteFile(to, buffer.data() + done, got - done, &put, nullptr))
        return ::GetLastError();
      if (put == 0) return ERROR_WRITE_FAULT;
      done += put;
    }
    copied += got;
    if (progress != nullptr && !(*progress)(copied)) return ERROR_REQUEST_ABORTED;
  }
}

// The source's named streams (":name:$DATA") onto the temporary. A volume
// without streams (FAT) has none to copy.
DWORD CopyNamedStreams(const std::wstring& source, const std::wstring& temp) {
  WIN32_FIND_STREAM_DATA stream{};
  HANDLE found = ::FindFirstStreamW(source.c_str(), FindStreamInfoStandard, &stream, 0);
  if (found == INVALID_HANDLE_VALUE) return ERROR_SUCCESS;
  DWORD error = ERROR_SUCCESS;
  do {
    const std::wstring_view name = stream.cStreamName;
    if (name == L"::$DATA") continue;  // the file's own bytes
    const Handle from = Own(::CreateFileW((source + std::wstring(name)).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!from) {
      error = ::GetLastError();
      break;
    }
    const Handle to = Own(::CreateFileW((temp + std::wstring(name)).c_str(), GENERIC_WRITE, 0,
                                        nullptr, CREATE_NEW, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!to) {
      error = ::GetLastError();
      break;
    }
    error = CopyBytes(from.get(), to.get());
    if (error != ERROR_SUCCESS) break;
  } while (::FindNextStreamW(found, &stream));
  ::FindClose(found);
  return error;
}

DWORD SetLastWriteTime(const std::wstring& path, const FILETIME& lastWrite) {
  const Handle file = Own(
      ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return ::GetLastError();
  return ::SetFileTime(file.get(), nullptr, nullptr, &lastWrite) ? ERROR_SUCCESS : ::GetLastError();
}

// The bytes, streams and modification time of the open `source` into a new
// hidden temporary in `folder`; its name in `temp`. Leaves nothing on failure.
DWORD WriteTemporary(HANDLE source, const std::wstring& sourcePath, const std::wstring& folder,
                     const FILETIME& lastWrite, std::wstring& temp, Progress progress) {
  Handle written;
  for (int attempt = 0; !written; ++attempt) {
    if (attempt == kTempNameAttempts) return ERROR_FILE_EXISTS;
    temp = TempName(folder);
    written = Own(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                kTemporaryMarks | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    const DWORD error = written ? ERROR_SUCCESS : ::GetLastError();
    // Someone else's file of that name: leave it, take another name.
    if (!written && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  }
  DWORD error = CopyBytes(source, written.get(), progress);
  // Closing flushes what is still buffered, and may be what fails.
  if (!::CloseHandle(written.release()) && error == ERROR_SUCCESS) error = ::GetLastError();
  if (error == ERROR_SUCCESS) error = CopyNamedStreams(sourcePath, temp);
  // Last, since writing any stream stamps the file anew.
  if (error == ERROR_SUCCESS) error = SetLastWriteTime(temp, lastWrite);
  if (error != ERROR_SUCCESS) RemoveTemp(temp);
  return error;
}

DWORD CopyFileImpl(const char* existing, const char* newFile, bool failIfExists,
                   Progress progress) {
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

  std::size_t nameStart = target.size();
  while (nameStart > 0 && !IsSeparator(target[nameStart - 1])) --nameStart;
  if (nameStart == target.size()) return ERROR_INVALID_NAME;  // "folder\" names no file
  const std::wstring folder = target.substr(0, nameStart);

  // Shared for writing as CopyFile opens it, so that a document open in its
  // program can be dropped; a byte-range lock still stops the read.
  const Handle input =
      Own(::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!input) return ::GetLastError();  // a folder gives ERROR_ACCESS_DENIED, as CopyFile does
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(input.get(), &info)) return ::GetLastError();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ERROR_ACCESS_DENIED;

  std::wstring temp;
  if (const DWORD error =
          WriteTemporary(input.get(), source, folder, info.ftLastWriteTime, temp, progress);
      error != ERROR_SUCCESS)
    return error;
  if (TemporaryHook()) TemporaryHook()(temp);

  // Complete now: the temporary marks give way to the source's attributes
  // before the name is published, so the published file never carries them.
  const DWORD published = info.dwFileAttributes & kCopiedAttributes;
  if (!::SetFileAttributesW(temp.c_str(), published != 0 ? published : FILE_ATTRIBUTE_NORMAL)) {
    const DWORD error = ::GetLastError();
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
  t_lastError = CopyFileImpl(existing, newFile, failIfExists != FALSE, nullptr);
  return t_lastError == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL CopyFileWithProgressA(const char* existing, const char* newFile, BOOL failIfExists,
                           const CopyProgressRoutine& progress) {
  t_lastError = CopyFileImpl(existing, newFile, failIfExists != FALSE, &progress);
  return t_lastError == ERROR_SUCCESS ? TRUE : FALSE;
}

int GetLastCopyError() { return static_cast<int>(t_lastError); }

void SetCopyTemporaryHook(CopyTemporaryHook hook) { TemporaryHook() = std::move(hook); }

}  // namespace os
