// What a drag over the page ends in. The engine would register a drop target
// of its own over the page, so that files dragged onto a loaded page never
// became the window's WM_DROPFILES; the site hands it this one instead. It
// takes lists of files from other programs and gives them to the window as
// the shell gives a drop, so that one drop takes the one path of the window's
// WM_DROPFILES handler wherever it lands. A drag that starts in the page
// itself, or one that carries no files, is refused.
#pragma once

#include <oleidl.h>

namespace browser::webbrowser {

class DropTarget final : public IDropTarget {
 public:
  // Starts with one reference, the creator's. `window` receives the drops.
  explicit DropTarget(HWND window) : window_(window) {}
  DropTarget(const DropTarget&) = delete;
  DropTarget& operator=(const DropTarget&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) override;

 private:
  ~DropTarget() = default;

  ULONG references_ = 1;
  HWND window_;
  bool accepting_ = false;
};

// Whether `block` of `size` bytes is a list of files as the shell builds one:
// a DROPFILES header, then names each ended by a zero, the list by one more,
// all within the block.
bool IsWellFormedDropList(const void* block, SIZE_T size);

}  // namespace browser::webbrowser
