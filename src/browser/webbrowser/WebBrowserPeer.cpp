#include "browser/webbrowser/WebBrowserPeer.h"

#include <ocidl.h>
#include <ole2.h>

#include "browser/BStr.h"
#include "browser/webbrowser/BrowserEmulation.h"
#include "browser/webbrowser/PropertyRead.h"
#include "text/Translate.h"
#include "vcl/SysUtils.h"

namespace browser::webbrowser {
namespace {

// The control's properties, as its type library numbers them.
constexpr DISPID kApplication = 200;
constexpr DISPID kDocument = 203;
constexpr DISPID kBusy = 212;

void Check(HRESULT result, const char* what) {
  if (FAILED(result)) {
    // TRANSLATORS: the error report when the page control cannot start: what
    // failed, and the system's reason.
    throw Exception(text::Format(_("{what}: {reason}"),
                                 {{"what", what}, {"reason", ErrorText(result, nullptr)}}));
  }
}

}  // namespace

WebBrowserPeer::WebBrowserPeer(BrowserEvents& events, HWND parent, WindowEvents* window) {
  try {
    Create(events, parent, window);
  } catch (...) {
    Teardown();
    throw;
  }
}

WebBrowserPeer::~WebBrowserPeer() { Teardown(); }

void WebBrowserPeer::Create(BrowserEvents& events, HWND parent, WindowEvents* window) {
  // As the class library's OLE control unit does, whatever the program itself
  // initialises; OLE counts the calls.
  const HRESULT ole = OleInitialize(nullptr);
  Check(ole, _("OLE could not be initialised"));
  oleInitialized_ = true;

  // Read as the control is made, so it must be there first.
  EnsureBrowserEmulation();
  host_ = CreateHostWindow(parent);
  Check(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                         object_.PutVoid()),
        _("The browser control could not be created"));
  browser_ = Query<IWebBrowser2>(object_.Get(), IID_IWebBrowser2);
  if (!browser_) Check(E_NOINTERFACE, _("The browser control has no IWebBrowser2"));

  site_ = ComRef<Site>::Adopt(new Site(host_, parent));
  site_->SetBrowser(browser_.Get());
  Check(object_->SetClientSite(static_cast<IOleClientSite*>(site_.Get())),
        _("The browser control refused its site"));
  siteSet_ = true;
  OleSetContainedObject(object_.Get(), TRUE);

  if (window == nullptr) {
    ownWindows_ = std::make_unique<NewWindows>(parent, [this, &events](const std::u16string& url) {
      return AnnounceForOtherWindow(events, url);
    });
    window = ownWindows_.get();
  }
  sink_ = ComRef<EventSink>::Adopt(new EventSink(events, window));
  auto points = Query<IConnectionPointContainer>(object_.Get(), IID_IConnectionPointContainer);
  if (!points) Check(E_NOINTERFACE, _("The browser control has no events"));
  Check(points->FindConnectionPoint(DIID_DWebBrowserEvents2, connection_.Put()),
        _("The browser control has no events"));
  Check(connection_->Advise(static_cast<IDispatch*>(sink_.Get()), &cookie_),
        _("The browser control's events could not be connected"));

  RECT area{};
  GetClientRect(host_, &area);
  Check(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                        static_cast<IOleClientSite*>(site_.Get()), 0, host_, &area),
        _("The browser control could not be activated"));
  inPlace_ = Query<IOleInPlaceObject>(object_.Get(), IID_IOleInPlaceObject);
  // From here on the container's size and focus reach the control.
  SetHostWindowClient(host_, this);
}

void WebBrowserPeer::Teardown() {
  if (sink_) sink_->Detach();  // the owner may be going: no events for it now
  ownWindows_.reset();         // the windows its pages opened end with it
  if (host_ != nullptr) SetHostWindowClient(host_, nullptr);
  if (inPlace_) inPlace_->InPlaceDeactivate();
  if (object_) object_->Close(OLECLOSE_NOSAVE);
  if (siteSet_) object_->SetClientSite(nullptr);
  if (site_) site_->SetBrowser(nullptr);
  siteSet_ = false;
  if (connection_ && cookie_ != 0) connection_->Unadvise(cookie_);
  cookie_ = 0;
  connection_.Reset();
  sink_.Reset();
  inPlace_.Reset();
  browser_.Reset();
  object_.Reset();
  site_.Reset();
  if (host_ != nullptr) DestroyWindow(host_);
  host_ = nullptr;
  if (oleInitialized_) OleUninitialize();
  oleInitialized_ = false;
}

void WebBrowserPeer::Navigate(const std::u16string& url) {
  const BStr address(url);
  if (static_cast<BSTR>(address) == nullptr) throw Exception(_("Out of memory"));
  // Flags, target frame, post data and headers are absent.
  VARIANT absent;
  VariantInit(&absent);
  browser_->Navigate(address, &absent, &absent, &absent, &absent);
}

// The results of Stop and GoBack are not examined: a step back with no history
// behind it fails, and the program carries on with whatever the control holds.
void WebBrowserPeer::Stop() {
  if (announcingOther_) {
    stopRequested_ = true;
    return;
  }
  browser_->Stop();
}
void WebBrowserPeer::GoBack() { browser_->GoBack(); }

void WebBrowserPeer::SetVisible(bool visible) { ShowWindow(host_, visible ? SW_SHOW : SW_HIDE); }

void WebBrowserPeer::Focus() {
  // Activation may move the focus through the container, whose WM_SETFOCUS
  // comes back here.
  if (focusing_) return;
  focusing_ = true;
  RECT area{};
  GetClientRect(host_, &area);
  object_->DoVerb(OLEIVERB_UIACTIVATE, nullptr, static_cast<IOleClientSite*>(site_.Get()), 0, host_,
                  &area);
  // A control with no page yet takes no focus as it activates; the keyboard
  // still belongs inside it, in its own window.
  HWND window = nullptr;
  if (!IsChild(host_, GetFocus()) && inPlace_ && SUCCEEDED(inPlace_->GetWindow(&window)) &&
      window != nullptr)
    SetFocus(window);
  focusing_ = false;
}

bool WebBrowserPeer::Busy() { return ReadBoolProperty(browser_.Get(), kBusy); }

IDispatch* WebBrowserPeer::Application() {
  return ReadObjectProperty(browser_.Get(), kApplication);
}

IDispatch* WebBrowserPeer::Document() { return ReadObjectProperty(browser_.Get(), kDocument); }

void WebBrowserPeer::PrepareAsNewWindow() {
  // Registered, the control can be the target the engine gives the opening
  // page's script; the result is not examined, as a control that cannot be
  // registered still shows the page.
  browser_->put_RegisterAsBrowser(VARIANT_TRUE);
}

bool WebBrowserPeer::AnnounceForOtherWindow(BrowserEvents& events, const std::u16string& url) {
  announcingOther_ = true;
  stopRequested_ = false;
  bool goOn = false;
  try {
    goOn = events.BeforeNavigate2(url);
  } catch (...) {
    announcingOther_ = false;
    throw;
  }
  announcingOther_ = false;
  return goOn && !stopRequested_;
}

void WebBrowserPeer::HostResized(RECT client) {
  if (inPlace_) inPlace_->SetObjectRects(&client, &client);
}

void WebBrowserPeer::HostFocused() { Focus(); }

}  // namespace browser::webbrowser
