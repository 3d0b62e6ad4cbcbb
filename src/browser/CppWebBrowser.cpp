/*
 * Joins the program's browser control to an engine backend. Calls go straight through to the peer,
 * and the peer reports back through the Raise... methods, which run the program's handlers inside
 * vcl::RaiseEvent. The constructor makes the peer and the control owns it from then on, so the
 * forwarding methods use it without a null check.
 */
#include "browser/CppWebBrowser.h"

#include "browser/BrowserPeer.h"
#include "text/Translate.h"
#include "vcl/Forms.h"

TCppWebBrowser::TCppWebBrowser(TComponent* Owner) : TWinControl(Owner) {
  // Must come before the next line, which dereferences ParentForm().
  if (ParentForm() == nullptr) throw Exception(_("The browser control needs a form to lie on"));
  peer_ = browser::CreateBrowserPeer(*this, ParentForm()->Peer());
}

// Defined here because deleting the peer needs the complete BrowserPeer, which the header only
// forward-declares.
TCppWebBrowser::~TCppWebBrowser() = default;

void TCppWebBrowser::Navigate(const WideString& URL) { peer_->Navigate(URL); }
void TCppWebBrowser::Stop() { peer_->Stop(); }
void TCppWebBrowser::GoBack() { peer_->GoBack(); }
HWND TCppWebBrowser::Handle() { return peer_->Handle(); }
void TCppWebBrowser::SetFocus() { peer_->Focus(); }
bool TCppWebBrowser::Busy() { return peer_->Busy(); }
IDispatch* TCppWebBrowser::Application() { return peer_->Application(); }
IDispatch* TCppWebBrowser::Document() { return peer_->Document(); }

void TCppWebBrowser::VisibleChanged() { peer_->SetVisible(Visible()); }

bool TCppWebBrowser::RaiseBeforeNavigate2(const std::u16string& url) {
  // Lives outside the lambda so that the handler's answer reaches the return. With no handler it
  // stays false and the navigation goes on.
  bool cancel = false;
  vcl::RaiseEvent([&] {
    if (!OnBeforeNavigate2) return;
    const OleVariant address(url);
    const OleVariant none;
    OnBeforeNavigate2(this, nullptr, address, none, none, none, none, cancel);
  });
  return !cancel;
}

void TCppWebBrowser::RaiseDocumentComplete(const std::u16string& url) {
  vcl::RaiseEvent([&] {
    if (OnDocumentComplete) OnDocumentComplete(this, nullptr, OleVariant(url));
  });
}

void TCppWebBrowser::RaiseWindowClosing(bool isChildWindow) {
  vcl::RaiseEvent([&] {
    bool cancel = false;
    if (OnWindowClosing) OnWindowClosing(this, isChildWindow, cancel);
  });
}
