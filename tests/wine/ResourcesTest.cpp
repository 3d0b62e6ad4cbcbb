// The resources of the built Ostrel.exe as the loader and the shell read them:
// the manifest's DPI awareness, and an icon image for every size the shell
// shows, the largest compressed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>

#include "harness/Launcher.h"

namespace ostrel::wine {
namespace {

// Maps the executable as data afresh for each test, so its resources can be read without running
// it.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA(Launcher::Executable().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << Launcher::Executable();
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when there is no module to free.
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // Copies a resource's bytes out of the mapped module, so the result does not depend on the
  // module staying loaded. A missing resource gives an empty string, which callers must rule out
  // before they read at fixed offsets.
  std::string Resource(LPCSTR name, LPCSTR type) const {
    HRSRC found = FindResourceA(module_, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes != nullptr ? std::string(bytes, SizeofResource(module_, found)) : std::string();
  }

  HMODULE module_ = nullptr;
};

TEST_F(ResourcesTest, TheManifestDeclaresPerMonitorDpiAwareness) {
  const std::string manifest = Resource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_FALSE(manifest.empty());
  for (const char* wanted : {
           "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
           "PerMonitorV2, PerMonitor</dpiAwareness>",
           "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
           "true/pm</dpiAware>",
           "level=\"asInvoker\"",
       })
    EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
}

#pragma pack(push, 2)
// One entry of the icon group as it is stored. The fields take 14 bytes, with length at offset 8
// and id at 12; default alignment would pad the struct to 16 and put every entry after the first
// at the wrong offset.
struct GroupEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bits;
  DWORD length;
  WORD id;
};
#pragma pack(pop)

TEST_F(ResourcesTest, TheIconHoldsEverySizeTheShellShows) {
  const std::string group = Resource("MAINICON", MAKEINTRESOURCEA(14));
  ASSERT_GE(group.size(), 6u);
  WORD header[3];
  std::memcpy(header, group.data(), sizeof header);
  EXPECT_EQ(header[1], 1) << "an icon, not a cursor";
  // The last header word counts the entries: eight of them need 6 + 8 * 14 = 118 bytes. Being an
  // assertion, it also keeps the copies in the loop inside the string.
  ASSERT_EQ(group.size(), 6 + header[2] * sizeof(GroupEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < header[2]; ++i) {
    GroupEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    // A byte cannot hold 256, so a stored width of 0 stands for it.
    const int size = entry.width == 0 ? 256 : entry.width;
    SCOPED_TRACE(size);
    sizes.insert(size);
    EXPECT_EQ(entry.width, entry.height);
    EXPECT_EQ(entry.bits, 32);
    const std::string image = Resource(MAKEINTRESOURCEA(entry.id), MAKEINTRESOURCEA(3));
    ASSERT_EQ(image.size(), entry.length);
    // PNG: its header states the image's size.
    ASSERT_GE(image.size(), 24u);
    EXPECT_EQ(image.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    // Reads a big-endian 32-bit number; the bytes 00 00 01 00 give 256. The casts keep a byte of
    // 0x80 or more from being sign-extended. The length check above covers both reads, at 16 to 19
    // and 20 to 23.
    const auto side = [&](int at) {
      return (static_cast<unsigned char>(image[at]) << 24) |
             (static_cast<unsigned char>(image[at + 1]) << 16) |
             (static_cast<unsigned char>(image[at + 2]) << 8) |
             static_cast<unsigned char>(image[at + 3]);
    };
    EXPECT_EQ(side(16), size);
    EXPECT_EQ(side(20), size);
    // And the loader makes an icon of it.
    HICON icon = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(image.data())),
                                          static_cast<DWORD>(image.size()), TRUE, 0x00030000, size,
                                          size, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr);
    if (icon != nullptr) DestroyIcon(icon);
  }
  // Comparing whole sets fails on a missing size and on an extra one alike.
  EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));
}

}  // namespace
}  // namespace ostrel::wine
