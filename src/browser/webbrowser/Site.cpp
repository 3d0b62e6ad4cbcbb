#include "browser/webbrowser/Site.h"

#include "browser/webbrowser/DropTarget.h"
#include "browser/webbrowser/PageMenu.h"

namespace browser::webbrowser {

Site::Site(HWND container, HWND frame)
    : container_(container), dropWindow_(frame), frame_(ComRef<Frame>::Adopt(new Frame(frame))) {}

HRESULT Site::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
    *object = static_cast<IOleClientSite*>(this);
  } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
    *object = static_cast<IOleInPlaceSite*>(this);
  } else if (iid == IID_IDocHostUIHandler) {
    *object = static_cast<IDocHostUIHandler*>(this);
  } else if (iid == IID_IOleCommandTarget) {
    *object = static_cast<IOleCommandTarget*>(this);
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

// The same menu wherever the page is clicked: on text, a link, a picture or a
// field. S_OK tells the engine that the host has shown its menu. The scroll
// bars keep the engine's own (scroll here, page up, ...): nothing there leads
// out of the window.
HRESULT Site::ShowContextMenu(DWORD id, POINT* point, IUnknown* page, IDispatch*) {
  if (id == CONTEXT_MENU_VSCROLL || id == CONTEXT_MENU_HSCROLL) return S_FALSE;
  POINT at{};
  if (point != nullptr) {
    at = *point;
  } else {
    GetCursorPos(&at);
  }
  ComRef<IOleCommandTarget> commands = Query<IOleCommandTarget>(page, IID_IOleCommandTarget);
  ShowPageMenu(container_, at, commands.Get(), browser_);
  return S_OK;
}

HRESULT Site::GetHostInfo(DOCHOSTUIINFO* info) {
  if (info == nullptr) return E_POINTER;
  info->dwFlags = kHostFlags;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  info->pchHostCss = nullptr;
  info->pchHostNS = nullptr;
  return S_OK;
}

// The launcher has no toolbars, menus or accelerators of its own for the page
// to share: the engine goes on with its own.
HRESULT Site::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                     IOleInPlaceUIWindow*) {
  return S_FALSE;
}
HRESULT Site::HideUI() { return S_OK; }
HRESULT Site::UpdateUI() { return S_OK; }
HRESULT Site::EnableModeless(WINBOOL) { return S_OK; }
HRESULT Site::OnDocWindowActivate(WINBOOL) { return S_OK; }
HRESULT Site::OnFrameWindowActivate(WINBOOL) { return S_OK; }
HRESULT Site::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) { return S_OK; }
HRESULT Site::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }

HRESULT Site::GetOptionKeyPath(LPOLESTR* key, DWORD) {
  if (key != nullptr) *key = nullptr;
  return S_FALSE;
}

// The engine's own target would take drags over the page; ours hands files to
// the window, as a drop elsewhere on it does.
HRESULT Site::GetDropTarget(IDropTarget*, IDropTarget** target) {
  if (target == nullptr) return E_POINTER;
  *target = new DropTarget(dropWindow_);
  return S_OK;
}

HRESULT Site::GetExternal(IDispatch** external) {
  if (external != nullptr) *external = nullptr;
  return S_FALSE;
}

HRESULT Site::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) {
  if (translated != nullptr) *translated = nullptr;
  return S_FALSE;
}

HRESULT Site::FilterDataObject(IDataObject*, IDataObject** filtered) {
  if (filtered != nullptr) *filtered = nullptr;
  return S_FALSE;
}

HRESULT Site::QueryStatus(const GUID* group, ULONG count, OLECMD commands[], OLECMDTEXT*) {
  if (group == nullptr || *group != kDocHostCommandGroup) return OLECMDERR_E_UNKNOWNGROUP;
  if (commands == nullptr && count > 0) return E_POINTER;
  for (ULONG at = 0; at < count; ++at)
    commands[at].cmdf =
        commands[at].cmdID == OLECMDID_SHOWSCRIPTERROR ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : 0;
  return S_OK;
}

// A script error shows no box and stops no script: the page goes on as far as
// it can, as in the Linux window. Every other request of the engine's takes
// its own course.
HRESULT Site::Exec(const GUID* group, DWORD command, DWORD, VARIANT*, VARIANT* out) {
  if (group == nullptr) return OLECMDERR_E_NOTSUPPORTED;
  if (*group != kDocHostCommandGroup) return OLECMDERR_E_UNKNOWNGROUP;
  if (command != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_NOTSUPPORTED;
  if (out != nullptr) {
    VariantClear(out);
    out->vt = VT_BOOL;
    out->boolVal = VARIANT_TRUE;
  }
  return S_OK;
}

}  // namespace browser::webbrowser
