// The receiver of the control's DWebBrowserEvents2: a plain IDispatch whose
// Invoke decodes the three events the program uses and passes them on, and
// those of the windows a page opens to the backend's own handler.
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

// The events about the window around the control: a page's request for a new
// window, and what the page asks of its own window. Not the program's: the
// backend answers them itself.
class WindowEvents {
 public:
  enum class Placement { kLeft, kTop, kWidth, kHeight };

  // A page asks for a new window at `url`; `flags` are the control's NWMF_
  // flags. The new window's control's Application object (one reference, for
  // the control), or nullptr to cancel the request.
  virtual IDispatch* NewWindow(const std::u16string& url, unsigned long flags) = 0;
  virtual void TitleChange(const std::u16string&) {}
  virtual void WindowSet(Placement, long) {}

 protected:
  ~WindowEvents() = default;
};

class EventSink final : public IDispatch {
 public:
  // Starts with one reference, the creator's.
  explicit EventSink(BrowserEvents& events, WindowEvents* window = nullptr)
      : events_(&events), window_(window) {}
  EventSink(const EventSink&) = delete;
  EventSink& operator=(const EventSink&) = delete;

  // Events that come after this (the control may keep the sink a while) are
  // answered but go nowhere.
  void Detach() {
    events_ = nullptr;
    window_ = nullptr;
  }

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
  void DispatchWindow(DISPID id, DISPPARAMS* params);
  void NewWindow3(DISPPARAMS* params);

  ULONG references_ = 1;
  BrowserEvents* events_;
  WindowEvents* window_;
};

}  // namespace browser::webbrowser
