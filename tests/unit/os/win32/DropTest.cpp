#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "os/Drop.h"

// DROPFILES, the layout of a drop handle's memory.
#include <shlobj.h>

namespace {

// A drop as the shell hands it over: a DROPFILES header in movable global
// memory, then the paths in UTF-16, each ended by a NUL, the list by another.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  std::size_t units = 1;
  for (const auto& path : paths) units += path.size() + 1;
  const std::size_t bytes = sizeof(DROPFILES) + units * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(header + 1);
  for (const auto& path : paths) {
    std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    text += path.size() + 1;
  }
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST(DropTest, ReportsCountLengthsAndPathsInUtf8) {
  // Whatever the system's code page: 1252 here lacks every letter of the last
  // three names.
  HDROP drop = MakeDrop({L"C:\\Users\\me\\one.txt", L"D:\\", L"C:\\x\\\u00e9t\u00e9.doc",
                         L"C:\\\u041e\u0442\u0447\u0451\u0442.txt", L"C:\\\u6587\u66f8.txt",
                         L"C:\\emoji-\U0001F600.txt"});
  struct Case {
    UINT index;
    UINT size;  // of the buffer; 0: no buffer, the length alone
    UINT result;
    const char* text;
  };
  const Case cases[] = {
      {0xFFFFFFFF, 0, 6, nullptr},
      {0, 0, 19, nullptr},
      {0, 20, 19, "C:\\Users\\me\\one.txt"},
      // Cut short, still ended by a NUL; the length stays the whole path's.
      {0, 8, 19, "C:\\User"},
      {1, 4, 3, "D:\\"},
      {2, 15, 14, "C:\\x\\\xC3\xA9t\xC3\xA9.doc"},
      // Cut short inside "é": the character goes whole.
      {2, 7, 14, "C:\\x\\"},
      {3, 20, 17, "C:\\\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt"},
      {4, 20, 13, "C:\\\xE6\x96\x87\xE6\x9B\xB8.txt"},
      {5, 20, 17, "C:\\emoji-\xF0\x9F\x98\x80.txt"},
      {6, 0, 0, nullptr},
      {6, 20, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + ", size " + std::to_string(c.size));
    std::string buffer(c.size, '#');
    const UINT result =
        os::DragQueryFileA(drop, c.index, c.size == 0 ? nullptr : buffer.data(), c.size);
    EXPECT_EQ(result, c.result);
    if (c.text != nullptr) {
      EXPECT_STREQ(buffer.c_str(), c.text);
    }
  }
  os::DragFinish(drop);
}

TEST(DropTest, NoDropHandleIsAnEmptyDrop) {
  EXPECT_EQ(os::DragQueryFileA(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
  os::DragFinish(nullptr);
}

}  // namespace
