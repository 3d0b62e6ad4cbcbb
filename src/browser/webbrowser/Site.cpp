#include "browser/webbrowser/Site.h"

namespace browser::webbrowser {

Site::Site(HWND container, HWND frame)
    : container_(container), frame_(ComRef<Frame>::Adopt(new Frame(frame))) {}

HRESULT Site::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
    *object = static_cast<IOleClientSite*>(this);
  } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
    *object = static_cast<IOleInPlaceSite*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG Site::AddRef() { return ++references_; }

ULONG Site::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// The control keeps no data in the container: nothing to save, no name, no
// container of other objects.
HRESULT Site::SaveObject() { return S_OK; }

HRESULT Site::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker != nullptr) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT Site::GetContainer(IOleContainer** container) {
  if (container != nullptr) *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT Site::ShowObject() { return S_OK; }
HRESULT Site::OnShowWindow(WINBOOL) { return S_OK; }
HRESULT Site::RequestNewObjectLayout() { return E_NOTIMPL; }

HRESULT Site::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = container_;
  return S_OK;
}

HRESULT Site::ContextSensitiveHelp(WINBOOL) { return E_NOTIMPL; }

HRESULT Site::CanInPlaceActivate() { return S_OK; }
HRESULT Site::OnInPlaceActivate() { return S_OK; }
HRESULT Site::OnUIActivate() { return S_OK; }

HRESULT Site::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT position,
                               LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) {
  if (frame == nullptr || doc == nullptr || position == nullptr || clip == nullptr ||
      frameInfo == nullptr)
    return E_POINTER;
  *frame = frame_.Get();
  frame_->AddRef();
  // The frame is the only UI window there is.
  *doc = nullptr;
  GetClientRect(container_, position);
  *clip = *position;
  HWND frameWindow = nullptr;
  frame_->GetWindow(&frameWindow);
  frameInfo->fMDIApp = FALSE;
  frameInfo->hwndFrame = frameWindow;
  frameInfo->haccel = nullptr;
  frameInfo->cAccelEntries = 0;
  return S_OK;
}

HRESULT Site::Scroll(SIZE) { return S_OK; }
HRESULT Site::OnUIDeactivate(WINBOOL) { return S_OK; }
HRESULT Site::OnInPlaceDeactivate() { return S_OK; }
HRESULT Site::DiscardUndoState() { return S_OK; }
HRESULT Site::DeactivateAndUndo() { return S_OK; }

// The control always fills the container; the container's size decides, not
// the control's wish.
HRESULT Site::OnPosRectChange(LPCRECT) { return S_OK; }

}  // namespace browser::webbrowser
