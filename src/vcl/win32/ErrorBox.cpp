// The standard error report: a modal box over the main window.
#include "vcl/Backend.h"
#include "vcl/win32/WideText.h"
#include "vcl/win32/WindowPeer.h"

namespace vcl::backend {

namespace {

// The main form's window when it is on screen; the box stands alone otherwise.
HWND ReportOwner() {
  if (Application == nullptr || Application->MainForm() == nullptr) return nullptr;
  auto* peer = dynamic_cast<win32::Win32WindowPeer*>(&Application->MainForm()->Peer());
  HWND window = peer != nullptr ? peer->ExistingHandle() : nullptr;
  return window != nullptr && ::IsWindowVisible(window) ? window : nullptr;
}

}  // namespace

void ShowErrorBox(const std::string& title, const std::string& text) {
  // The text may name a file: every letter of its name shows.
  ::MessageBoxW(ReportOwner(), win32::Wide(text).c_str(), win32::Wide(title).c_str(),
                MB_OK | MB_ICONERROR);
}

}  // namespace vcl::backend
