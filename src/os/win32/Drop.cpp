// Drops of files from the shell, which owns the drop handles. The paths are
// read wide and handed on in UTF-8, the program's single-byte text: the "A"
// call would turn every letter outside the ANSI code page into "?".
#include "os/Drop.h"

#include <cstring>
#include <string>

#include "os/win32/CopyQueueWin32.h"
#include "os/win32/Utf8.h"

namespace os {
namespace {

// Item `index`'s full path in UTF-8; empty when there is none.
std::string PathAt(HDROP drop, UINT index) {
  const UINT length = ::DragQueryFileW(drop, index, nullptr, 0);
  if (length == 0) return {};
  std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
  const UINT copied = ::DragQueryFileW(drop, index, wide.data(), length + 1);
  wide.resize(copied < length ? copied : length);
  return win32::WideToUtf8(wide);
}

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

void DragAcceptFiles(HWND window, BOOL accept) {
  ::DragAcceptFiles(window, accept);
  // The window that takes drops shows their copies' progress.
  if (accept != FALSE) win32::SetCopyProgressWindow(window);
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
  if (drop == nullptr) return 0;
  if (index == 0xFFFFFFFF) return ::DragQueryFileW(drop, index, nullptr, 0);
  const std::string path = PathAt(drop, index);
  if (path.empty()) return 0;
  if (buffer != nullptr && size > 0) {
    // Cut short, never inside a character.
    std::size_t copied = path.size();
    if (copied > size - 1) {
      copied = size - 1;
      while (copied > 0 && IsContinuationByte(path[copied])) --copied;
    }
    std::memcpy(buffer, path.data(), copied);
    buffer[copied] = '\0';
  }
  // The caller is promised the path's whole length, so that a cut path shows
  // as one.
  return static_cast<UINT>(path.size());
}

void DragFinish(HDROP drop) {
  if (drop != nullptr) ::DragFinish(drop);
}

}  // namespace os
