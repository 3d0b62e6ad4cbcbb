// The receiver of the control's DWebBrowserEvents2: a plain IDispatch whose
// Invoke decodes the three events the program uses and passes them on.
#pragma once

#include <oaidl.h>

#include <string>

namespace browser::webbrowser {

class BrowserEvents {
 public:
  // Returns true when the navigation is to go on.
  virtual bool BeforeNavigate2(const std::u16string& url) = 0;
  virtual void DocumentComplete(const std::u16string& url) = 0;
  virtual void WindowClosing(bool isChildWindow) = 0;

 protected:
  ~BrowserEvents() = default;
};

class EventSink final : public IDispatch {
 public:
  // Starts with one reference, the creator's.
  explicit EventSink(BrowserEvents& events) : events_(&events) {}
  EventSink(const EventSink&) = delete;
  EventSink& operator=(const EventSink&) = delete;

  // Events that come after this (the control may keep the sink a while) are
  // answered but go nowhere.
  void Detach() { events_ = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT*) override;

 private:
  ~EventSink() = default;
  void Dispatch(DISPID id, DISPPARAMS* params);

  ULONG references_ = 1;
  BrowserEvents* events_;
};

}  // namespace browser::webbrowser
