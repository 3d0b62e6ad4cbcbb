#include "browser/webkitgtk/AutomationObject.h"

#include "win/InPlace.h"

namespace browser::webkitgtk {
namespace {

class AutomationObject final : public IDispatch, public IOleInPlaceActiveObject {
 public:
  AutomationObject() = default;
  ~AutomationObject() = default;
  AutomationObject(const AutomationObject&) = delete;
  AutomationObject& operator=(const AutomationObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch)
      *object = static_cast<IDispatch*>(this);
    else if (iid == IID_IOleInPlaceActiveObject)
      *object = static_cast<IOleInPlaceActiveObject*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  unsigned long AddRef() override { return ++references_; }
  unsigned long Release() override {
    const unsigned long left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // WebKit has had the key already: the message hook's dialog processing
  // handed the event to the view through GTK before the program asks for
  // accelerators. Handling it here as well would type every key twice, so the
  // answer is "not an accelerator" and nothing is done. (On Windows the
  // engine's own object does the work: there the page sees the key only
  // through this call.)
  HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }

 private:
  unsigned long references_ = 1;
};

}  // namespace

IDispatch* NewAutomationObject() { return new AutomationObject(); }

}  // namespace browser::webkitgtk
