#include "browser/webbrowser/EventSink.h"

#include <exdisp.h>
#include <exdispid.h>

#include "browser/webbrowser/VariantArgs.h"

namespace browser::webbrowser {

HRESULT EventSink::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG EventSink::AddRef() { return ++references_; }

ULONG EventSink::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT EventSink::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                          EXCEPINFO*, UINT*) {
  if (result != nullptr) VariantInit(result);
  // Nothing may leave through the control's call; the program's handlers report
  // their own errors before this point.
  try {
    Dispatch(id, params);
  } catch (...) {
  }
  return S_OK;
}

void EventSink::Dispatch(DISPID id, DISPPARAMS* params) {
  if (events_ == nullptr) return;
  // The argument positions are those of the events' declarations.
  switch (id) {
    case DISPID_BEFORENAVIGATE2: {
      // pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel
      constexpr unsigned kCount = 7;
      if (params == nullptr || params->cArgs != kCount) return;
      const std::u16string url = VariantText(EventArgument(params, 1, kCount));
      if (!events_->BeforeNavigate2(url)) SetByRefBool(EventArgument(params, 6, kCount), true);
      return;
    }
    case DISPID_DOCUMENTCOMPLETE: {
      // pDisp, URL
      constexpr unsigned kCount = 2;
      if (params == nullptr || params->cArgs != kCount) return;
      events_->DocumentComplete(VariantText(EventArgument(params, 1, kCount)));
      return;
    }
    case DISPID_WINDOWCLOSING: {
      // IsChildWindow, Cancel
      constexpr unsigned kCount = 2;
      if (params == nullptr || params->cArgs != kCount) return;
      events_->WindowClosing(VariantBool(EventArgument(params, 0, kCount)));
      return;
    }
    default:
      return;
  }
}

}  // namespace browser::webbrowser
