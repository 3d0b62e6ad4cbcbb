// A drop of files on the launcher's window, as the shell delivers it: a
// WM_DROPFILES message whose wParam is a DROPFILES block in the receiving
// process, which its DragFinish releases.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ostrel::wine {

// The DROPFILES block for `paths` (single-byte text in the ANSI code page):
// the header, then the paths each NUL-terminated and one more NUL, as 16-bit
// text when `wide`.
std::vector<char> DropFilesBlock(const std::vector<std::string>& paths, bool wide);

// Posts a drop of `paths` to `window`. Wine does not carry a drop handle from
// one process to another with the message (its handles are addresses in the
// sender), so the block is written into the window's process first, where
// the shell itself would have built it. False when that or the post failed.
bool PostDrop(HWND window, const std::vector<std::string>& paths, bool wide);
// The same for paths of any script, in a wide list as the shell makes it.
bool PostDrop(HWND window, const std::vector<std::wstring>& paths);

}  // namespace ostrel::wine
