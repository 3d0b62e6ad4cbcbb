// The control of TCppWebBrowser: the WebBrowser peer with its events raised on
// the owner. Apart from the peer itself so that tests can host the peer
// without a form.
#include "browser/CppWebBrowser.h"
#include "browser/webbrowser/WebBrowserPeer.h"

namespace browser::webbrowser {
namespace {

class OwnerEvents : public BrowserEvents {
 public:
  explicit OwnerEvents(TCppWebBrowser& owner) : owner_(owner) {}
  bool BeforeNavigate2(const std::u16string& url) override {
    return owner_.RaiseBeforeNavigate2(url);
  }
  void DocumentComplete(const std::u16string& url) override { owner_.RaiseDocumentComplete(url); }
  void WindowClosing(bool isChildWindow) override { owner_.RaiseWindowClosing(isChildWindow); }

 private:
  TCppWebBrowser& owner_;
};

// The events object is a base listed first, so it is made before the peer
// connects it and goes after the peer has disconnected it.
class OwnedPeer final : private OwnerEvents, public WebBrowserPeer {
 public:
  OwnedPeer(TCppWebBrowser& owner, HWND parent)
      : OwnerEvents(owner), WebBrowserPeer(static_cast<OwnerEvents&>(*this), parent) {}
};

}  // namespace
}  // namespace browser::webbrowser

std::unique_ptr<browser::BrowserPeer> browser::CreateBrowserPeer(TCppWebBrowser& owner,
                                                                 vcl::backend::WindowPeer& parent) {
  return std::make_unique<webbrowser::OwnedPeer>(owner, parent.Handle());
}
