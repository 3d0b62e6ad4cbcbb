#include "vcl/win32/Icon.h"

#include <cstring>
#include <limits>

#include "vcl/Backend.h"
#include "vcl/win32/WindowPeer.h"

namespace vcl::win32 {
namespace {

// The format version that CreateIconFromResourceEx asks for; it covers PNG images.
constexpr DWORD kIconFormatVersion = 0x00030000;
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

HICON applicationIcon = nullptr;

}  // namespace

HICON IconFromPng(TResourceBytes png) {
  // Only PNG: other bytes would be read as a bitmap header.
  if (png.data == nullptr || png.size <= sizeof kPngSignature ||
      png.size > std::numeric_limits<DWORD>::max() ||
      std::memcmp(png.data, kPngSignature, sizeof kPngSignature) != 0)
    return nullptr;
  // The call only reads the bytes; its parameter is not const.
  return ::CreateIconFromResourceEx(const_cast<PBYTE>(png.data), static_cast<DWORD>(png.size), TRUE,
                                    kIconFormatVersion, 0, 0, LR_DEFAULTCOLOR);
}

HICON ApplicationIcon() { return applicationIcon; }

}  // namespace vcl::win32

void vcl::backend::SetApplicationIcon(TResourceBytes png) {
  HICON icon = win32::IconFromPng(png);
  if (icon == nullptr) return;
  HICON previous = win32::applicationIcon;
  win32::applicationIcon = icon;
  // The taskbar shows the windows' big icon; the old one goes once none shows it.
  for (win32::Win32WindowPeer* peer : win32::Win32WindowPeer::All()) peer->SetBigIcon(icon);
  if (previous != nullptr) ::DestroyIcon(previous);
}
