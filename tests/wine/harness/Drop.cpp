/*
 * Builds the memory block that describes dropped files and delivers it to a window of another
 * process. Both PostDrop overloads make a list of paths, put the header before it and end in
 * PostBlock, which writes the bytes into the target process before it posts the message. The
 * message carries an address that is valid only there.
 */
#include "harness/Drop.h"

#include <shlobj.h>

#include <cstring>

namespace ostrel::wine {

namespace {

// pFiles is an offset from the start of the block, not a pointer, so the finished bytes can be
// copied to whatever address the other process allocates.
std::vector<char> WithHeader(const std::vector<char>& list, bool wide) {
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = wide ? TRUE : FALSE;
  std::vector<char> block(sizeof(header) + list.size());
  std::memcpy(block.data(), &header, sizeof(header));
  std::memcpy(block.data() + sizeof(header), list.data(), list.size());
  return block;
}

bool PostBlock(HWND window, const std::vector<char>& block) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
  if (process == nullptr) return false;
  // Left to the receiver: its DragFinish is the only release the drop gets.
  void* remote =
      VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  SIZE_T written = 0;
  // A missing allocation or a short write stops the post, so the window is not handed an
  // incomplete list.
  const bool placed = remote != nullptr &&
                      WriteProcessMemory(process, remote, block.data(), block.size(), &written) &&
                      written == block.size();
  CloseHandle(process);
  return placed && PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

}  // namespace

std::vector<char> DropFilesBlock(const std::vector<std::string>& paths, bool wide) {
  std::vector<char> list;
  for (const std::string& path : paths) {
    if (wide) {
      // The first call only counts the units. With an explicit length the conversion adds no
      // terminator, so the NUL is appended by hand below.
      const int units =
          MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
      std::wstring text(static_cast<size_t>(units), L'\0');
      MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), text.data(),
                          units);
      text.push_back(L'\0');
      const char* bytes = reinterpret_cast<const char*>(text.data());
      list.insert(list.end(), bytes, bytes + text.size() * sizeof(wchar_t));
    } else {
      list.insert(list.end(), path.begin(), path.end());
      list.push_back('\0');
    }
  }
  // The extra NUL ends the list. For the single path C:\a the list is 4 + 1 + 1 = 6 bytes, or 12
  // when wide.
  list.insert(list.end(), wide ? sizeof(wchar_t) : 1, '\0');

  return WithHeader(list, wide);
}

bool PostDrop(HWND window, const std::vector<std::string>& paths, bool wide) {
  return PostBlock(window, DropFilesBlock(paths, wide));
}

bool PostDrop(HWND window, const std::vector<std::wstring>& paths) {
  std::vector<char> list;
  for (const std::wstring& path : paths) {
    const char* bytes = reinterpret_cast<const char*>(path.c_str());
    // c_str() guarantees a NUL after the last character, so size() + 1 units take the path and its
    // terminator in one copy.
    list.insert(list.end(), bytes, bytes + (path.size() + 1) * sizeof(wchar_t));
  }
  list.insert(list.end(), sizeof(wchar_t), '\0');
  return PostBlock(window, WithHeader(list, true));
}

}  // namespace ostrel::wine
