#include "browser/webkitgtk/DocumentObject.h"

#include "browser/webkitgtk/BodyObject.h"
#include "browser/webkitgtk/PageTypes.h"
#include "win/Mshtml.h"

namespace browser::webkitgtk {
namespace {

class DocumentObject final : public IHTMLDocument2 {
 public:
  DocumentObject(WebKitWebView* view, bool html) : html_(html) { g_weak_ref_init(&view_, view); }
  ~DocumentObject() { g_weak_ref_clear(&view_); }
  DocumentObject(const DocumentObject&) = delete;
  DocumentObject& operator=(const DocumentObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && !(html_ && iid == IID_IHTMLDocument2))
      return E_NOINTERFACE;
    *object = static_cast<IHTMLDocument2*>(this);
    AddRef();
    return S_OK;
  }
  unsigned long AddRef() override { return ++references_; }
  unsigned long Release() override {
    const unsigned long left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT get_body(IHTMLElement** body) override {
    if (body == nullptr) return E_POINTER;
    *body = nullptr;
    auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&view_));
    if (view == nullptr) return E_FAIL;
    *body = NewBodyObject(view);
    g_object_unref(view);
    return S_OK;
  }

 private:
  // The view may go before the last reference does; then there is no page left.
  GWeakRef view_;
  // Decided once, from the page the view showed when the object was made.
  bool html_;
  unsigned long references_ = 1;
};

}  // namespace

IDispatch* NewDocumentObject(WebKitWebView* view) {
  // Before the first page, and on about:blank, the engine shows a document that
  // nothing was received for: the browser is empty.
  WebKitWebResource* page = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response = page != nullptr ? webkit_web_resource_get_response(page) : nullptr;
  if (response == nullptr) return nullptr;
  const char* type = webkit_uri_response_get_mime_type(response);
  return new DocumentObject(view, type != nullptr && IsMarkupPageType(type));
}

}  // namespace browser::webkitgtk
