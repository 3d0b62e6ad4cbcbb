/*
 * Receives the WebBrowser control's events as numbered IDispatch calls and turns them into typed
 * calls. Invoke hands each event to Dispatch, which treats new windows first, sends navigation
 * events to events_ and passes the rest to DispatchWindow for window_. Answers return to the
 * control through by-reference arguments, because Invoke reports S_OK whatever happens. Either
 * receiver may be null, and its events are then dropped.
 */
#include "browser/webbrowser/EventSink.h"

#include <exdisp.h>
#include <exdispid.h>

#include "browser/webbrowser/VariantArgs.h"

namespace browser::webbrowser {

HRESULT EventSink::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // The events interface is a dispinterface: it adds no methods to IDispatch, so the same pointer
  // serves all three ids.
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
  // Kept in a local because the member is gone after `delete this`.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT EventSink::GetTypeInfoCount(UINT* count) {
  // Zero says that there is no type information, which matches GetTypeInfo's refusal below.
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
  // Handled ahead of the events_ check, because a new window must be cancelled even when nobody
  // listens.
  if (id == DISPID_NEWWINDOW3) {
    NewWindow3(params);
    return;
  }
  // This also holds back the window events, which are reached through the switch's default.
  if (events_ == nullptr) return;
  // The argument positions are those of the events' declarations.
  switch (id) {
    case DISPID_BEFORENAVIGATE2: {
      // pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel
      constexpr unsigned kCount = 7;
      // The exact count makes the fixed positions valid. DISPPARAMS stores arguments last first,
      // so with seven of them the URL, declared at position 1, lies in rgvarg[5], and Cancel, at
      // position 6, in rgvarg[0].
      if (params == nullptr || params->cArgs != kCount) return;
      const std::u16string url = VariantText(EventArgument(params, 1, kCount));
      // Cancel is written only on a refusal; otherwise it keeps the value the control passed in.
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
      DispatchWindow(id, params);
      return;
  }
}

void EventSink::NewWindow3(DISPPARAMS* params) {
  // ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl
  constexpr unsigned kCount = 5;
  if (params == nullptr || params->cArgs != kCount) return;
  VARIANT* window = EventArgument(params, 0, kCount);
  VARIANT* cancel = EventArgument(params, 1, kCount);
  // Cancelled unless a window of ours takes it, even with no handler or a
  // failing one: the control would otherwise open a browser of its own,
  // outside the program's rules.
  SetByRefBool(cancel, true);
  // Checked before NewWindow is called, so that no window is opened that could not be handed to
  // the control.
  if (window_ == nullptr || !CanSetByRefDispatch(window)) return;
  const auto flags = static_cast<unsigned long>(VariantLong(EventArgument(params, 2, kCount)));
  IDispatch* opened = window_->NewWindow(VariantText(EventArgument(params, 4, kCount)), flags);
  // Cancel is lifted last, and only once the control has the new window's object. A null result or
  // a failed store leaves the request cancelled.
  if (opened != nullptr && SetByRefDispatch(window, opened)) SetByRefBool(cancel, false);
}

void EventSink::DispatchWindow(DISPID id, DISPPARAMS* params) {
  // The cases below read one argument, hence position 0 of 1, so an event without arguments has to
  // be turned away here.
  if (window_ == nullptr || params == nullptr || params->cArgs == 0) return;
  switch (id) {
    case DISPID_TITLECHANGE:
      window_->TitleChange(VariantText(EventArgument(params, 0, 1)));
      return;
    case DISPID_WINDOWSETLEFT:
      window_->WindowSet(WindowEvents::Placement::kLeft, VariantLong(EventArgument(params, 0, 1)));
      return;
    case DISPID_WINDOWSETTOP:
      window_->WindowSet(WindowEvents::Placement::kTop, VariantLong(EventArgument(params, 0, 1)));
      return;
    case DISPID_WINDOWSETWIDTH:
      window_->WindowSet(WindowEvents::Placement::kWidth, VariantLong(EventArgument(params, 0, 1)));
      return;
    case DISPID_WINDOWSETHEIGHT:
      window_->WindowSet(WindowEvents::Placement::kHeight,
                         VariantLong(EventArgument(params, 0, 1)));
      return;
    default:
      return;
  }
}

}  // namespace browser::webbrowser
