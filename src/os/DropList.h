// What a drop handle holds on this platform: the dropped items' full paths. The
// backends share it, so that the answers of DragQueryFileA are the same in the
// program and in its tests.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win/WinTypes.h"

namespace os {

// A drop handle points at one of these. (On Windows the system's HDROP__ is a
// different struct, and the fake backend's handles are these lists as well.)
struct DropList {
  std::vector<std::string> paths;
};

inline HDROP HandleOf(DropList* list) { return reinterpret_cast<HDROP>(list); }
inline DropList* DropListOf(HDROP drop) { return reinterpret_cast<DropList*>(drop); }

}  // namespace os

namespace os {

// DragQueryFileA's answer for a drop that is known to be valid.
inline UINT QueryDropList(const DropList& drop, UINT index, char* buffer, UINT size) {
  if (index == 0xFFFFFFFF) return static_cast<UINT>(drop.paths.size());
  if (index >= drop.paths.size()) return 0;
  const std::string& path = drop.paths[index];
  if (buffer != nullptr && size > 0) {
    const std::size_t copied = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), copied);
    buffer[copied] = '\0';
  }
  return static_cast<UINT>(path.size());
}

}  // namespace os
