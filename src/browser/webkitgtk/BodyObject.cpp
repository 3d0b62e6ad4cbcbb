/*
 * Stands in for a page's body as a COM object that can hide the page's scroll bars. A caller gets
 * it as IHTMLElement, asks QueryInterface for IHTMLBodyElement and calls put_scroll, which passes
 * the view on to HideBodyScrollBars. The object holds the view only weakly and deletes itself with
 * its last reference.
 */
#include "browser/webkitgtk/BodyObject.h"

#include <string>

#include "browser/webkitgtk/BodyScrollBars.h"

namespace browser::webkitgtk {
namespace {

// Only "no" (in any case): nothing in the launcher gives the scroll bars back.
bool IsNo(const std::u16string& value) {
  return value.size() == 2 && (value[0] == u'n' || value[0] == u'N') &&
         (value[1] == u'o' || value[1] == u'O');
}

class BodyObject final : public IHTMLElement, public IHTMLBodyElement {
 public:
  explicit BodyObject(WebKitWebView* view) { g_weak_ref_init(&view_, view); }
  ~BodyObject() { g_weak_ref_clear(&view_); }
  // GLib keeps track of a weak reference by its address, so the object must stay where it was
  // made.
  BodyObject(const BodyObject&) = delete;
  BodyObject& operator=(const BodyObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // IUnknown comes through the same base each time, because COM tells objects apart by that
    // pointer.
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IHTMLElement*>(this);
    } else if (iid == IID_IHTMLBodyElement) {
      *object = static_cast<IHTMLBodyElement*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  unsigned long AddRef() override { return ++references_; }
  unsigned long Release() override {
    const unsigned long left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT put_scroll(BSTR value) override {
    // Null is refused first: IsNo would build a string from it.
    if (value == nullptr || !IsNo(value)) return E_NOTIMPL;
    // This is a strong reference, which keeps the view alive during the call and must be given
    // back.
    auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&view_));
    if (view == nullptr) return E_FAIL;
    HideBodyScrollBars(view);
    g_object_unref(view);
    return S_OK;
  }

 private:
  // The view may go before the last reference does; then there is no page left.
  GWeakRef view_;
  // Starts at one, the reference NewBodyObject hands out without an AddRef.
  unsigned long references_ = 1;
};

}  // namespace

IHTMLElement* NewBodyObject(WebKitWebView* view) { return new BodyObject(view); }

}  // namespace browser::webkitgtk
