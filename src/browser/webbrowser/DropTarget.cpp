#include "browser/webbrowser/DropTarget.h"

#include <objidl.h>
#include <shlobj.h>

#include <cstring>

namespace browser::webbrowser {
namespace {

FORMATETC FileListFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// Another program's drag reaches this process through COM: its call to the
// target arrives as a call from outside (with a call context), and its data
// object as a proxy, which answers IClientSecurity. Either is enough, since a
// program may marshal its data object its own way. A drag that started in the
// page runs on this thread, in the engine's own call, with the engine's data
// object as it is.
bool InCallFromOutside() {
  void* security = nullptr;
  if (FAILED(CoGetCallContext(IID_IServerSecurity, &security)) || security == nullptr) return false;
  static_cast<IUnknown*>(security)->Release();
  return true;
}

bool IsProxy(IDataObject* data) {
  void* security = nullptr;
  if (FAILED(data->QueryInterface(IID_IClientSecurity, &security)) || security == nullptr)
    return false;
  static_cast<IUnknown*>(security)->Release();
  return true;
}

bool FromAnotherProgram(IDataObject* data) { return InCallFromOutside() || IsProxy(data); }

bool Acceptable(IDataObject* data) {
  if (data == nullptr || !FromAnotherProgram(data)) return false;
  FORMATETC format = FileListFormat();
  return data->QueryGetData(&format) == S_OK;
}

DWORD CopyEffect(const DWORD* offered) {
  return offered != nullptr && (*offered & DROPEFFECT_COPY) != 0 ? DROPEFFECT_COPY
                                                                 : DROPEFFECT_NONE;
}

template <typename Char>
bool EndsListWithin(const BYTE* names, SIZE_T bytes) {
  const SIZE_T count = bytes / sizeof(Char);
  Char previous{};
  for (SIZE_T at = 0; at < count; ++at) {
    Char current{};
    std::memcpy(&current, names + at * sizeof(Char), sizeof(Char));
    if (current == 0 && previous == 0) return at > 0;  // an empty list is no drop
    previous = current;
  }
  return false;
}

// A copy of the data object's list that the window owns, as it owns a drop
// handle of the shell's (its handler ends with DragFinish, which frees it), or
// nullptr when there is none or it is not a well-formed list.
HGLOBAL CopyFileList(IDataObject* data) {
  FORMATETC format = FileListFormat();
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return nullptr;
  HGLOBAL copy = nullptr;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
    const SIZE_T size = GlobalSize(medium.hGlobal);
    if (const void* source = GlobalLock(medium.hGlobal)) {
      if (IsWellFormedDropList(source, size)) {
        copy = GlobalAlloc(GMEM_MOVEABLE, size);
        if (void* target = copy != nullptr ? GlobalLock(copy) : nullptr) {
          std::memcpy(target, source, size);
          GlobalUnlock(copy);
        } else if (copy != nullptr) {
          GlobalFree(copy);
          copy = nullptr;
        }
      }
      GlobalUnlock(medium.hGlobal);
    }
  }
  ReleaseStgMedium(&medium);
  return copy;
}

}  // namespace

bool IsWellFormedDropList(const void* block, SIZE_T size) {
  if (block == nullptr || size < sizeof(DROPFILES)) return false;
  DROPFILES header{};
  std::memcpy(&header, block, sizeof(header));
  if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size) return false;
  const BYTE* names = static_cast<const BYTE*>(block) + header.pFiles;
  const SIZE_T bytes = size - header.pFiles;
  return header.fWide ? EndsListWithin<wchar_t>(names, bytes) : EndsListWithin<char>(names, bytes);
}

HRESULT DropTarget::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDropTarget) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DropTarget::AddRef() { return ++references_; }

ULONG DropTarget::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT DropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  if (effect == nullptr) return E_INVALIDARG;
  accepting_ = Acceptable(data);
  *effect = accepting_ ? CopyEffect(effect) : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT DropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  if (effect == nullptr) return E_INVALIDARG;
  *effect = accepting_ ? CopyEffect(effect) : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT DropTarget::DragLeave() {
  accepting_ = false;
  return S_OK;
}

HRESULT DropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  if (effect == nullptr) return E_INVALIDARG;
  const DWORD offered = CopyEffect(effect);
  *effect = DROPEFFECT_NONE;
  accepting_ = false;
  if (offered == DROPEFFECT_NONE || !Acceptable(data)) return S_OK;
  HGLOBAL list = CopyFileList(data);
  if (list == nullptr) return S_OK;
  // Posted, not sent: the other program waits in its drag until this returns,
  // and the copies may take long.
  if (!PostMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(list), 0)) {
    GlobalFree(list);
    return S_OK;
  }
  *effect = DROPEFFECT_COPY;
  return S_OK;
}

}  // namespace browser::webbrowser
