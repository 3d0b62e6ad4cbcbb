#include "browser/webbrowser/Frame.h"

namespace browser::webbrowser {

HRESULT Frame::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IOleWindow || iid == IID_IOleInPlaceUIWindow ||
      iid == IID_IOleInPlaceFrame) {
    *object = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Frame::AddRef() { return ++references_; }

ULONG Frame::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT Frame::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = window_;
  return S_OK;
}

HRESULT Frame::ContextSensitiveHelp(WINBOOL) { return E_NOTIMPL; }

// No toolbars of the control's: it keeps to the place it was given.
HRESULT Frame::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
HRESULT Frame::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
HRESULT Frame::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }

// The program reaches the active object through the control's Application
// property when it needs it, so the frame keeps no reference of its own.
HRESULT Frame::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }

HRESULT Frame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
HRESULT Frame::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT Frame::RemoveMenus(HMENU) { return S_OK; }
HRESULT Frame::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT Frame::EnableModeless(WINBOOL) { return S_OK; }
// The window has no accelerators of its own to offer the control.
HRESULT Frame::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

}  // namespace browser::webbrowser
