#include "browser/webkitgtk/BodyObject.h"

#include <string>

namespace browser::webkitgtk {
namespace {

// A world of the launcher's own: the page's scripts neither see these scripts'
// variables nor can they break them by replacing DOM methods.
constexpr const char* kScriptWorld = "ostrel-page-presentation";

// The engine ignores the old scroll attribute, so the scroll bars are hidden
// through style, on the root element too, because the viewport takes its bars
// from the root. Hidden, not switched off: overflow: hidden would also stop the
// wheel, the keys and find from scrolling and leave the rest of a long page out
// of reach. The engine reads the bars' width style only when it makes them, so
// they are switched off for one layout and made anew, hidden; the page's own
// overflow comes back as it was. The type check repeats the document's own: a
// text or image document is shown in an HTML body of the engine's own making,
// and it may already have replaced the page this was meant for.
constexpr const char* kScrollOffScript = R"js(
const type = document.contentType;
if (type !== 'text/html' && type !== 'application/xhtml+xml') return false;
const body = document.body;
if (!body || body.localName !== 'body') return false;
body.setAttribute('scroll', 'no');
const root = document.documentElement;
const own = [];
for (const element of [body, root]) {
  element.style.setProperty('scrollbar-width', 'none', 'important');
  for (const name of ['overflow-x', 'overflow-y']) {
    own.push([element, name, element.style.getPropertyValue(name),
              element.style.getPropertyPriority(name)]);
    element.style.setProperty(name, 'hidden', 'important');
  }
}
root.getBoundingClientRect();
for (const [element, name, value, priority] of own) {
  if (value) element.style.setProperty(name, value, priority);
  else element.style.removeProperty(name);
}
return true;
)js";

// Only "no" (in any case): nothing in the launcher gives the scroll bars back.
bool IsNo(const std::u16string& value) {
  return value.size() == 2 && (value[0] == u'n' || value[0] == u'N') &&
         (value[1] == u'o' || value[1] == u'O');
}

class BodyObject final : public IHTMLElement, public IHTMLBodyElement {
 public:
  explicit BodyObject(WebKitWebView* view) { g_weak_ref_init(&view_, view); }
  ~BodyObject() { g_weak_ref_clear(&view_); }
  BodyObject(const BodyObject&) = delete;
  BodyObject& operator=(const BodyObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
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
    if (value == nullptr || !IsNo(value)) return E_NOTIMPL;
    auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&view_));
    if (view == nullptr) return E_FAIL;
    webkit_web_view_call_async_javascript_function(
        view, kScrollOffScript, -1, nullptr, kScriptWorld, nullptr, nullptr, nullptr, nullptr);
    g_object_unref(view);
    return S_OK;
  }

 private:
  // The view may go before the last reference does; then there is no page left.
  GWeakRef view_;
  unsigned long references_ = 1;
};

}  // namespace

IHTMLElement* NewBodyObject(WebKitWebView* view) { return new BodyObject(view); }

}  // namespace browser::webkitgtk
