#include "browser/webkitgtk/AutomationObject.h"

#include "win/InPlace.h"

namespace browser::webkitgtk {
namespace {

class AutomationObject final : public IDispatch, public IOleInPlaceActiveObject {
 public:
  explicit AutomationObject(std::weak_ptr<Accelerators> accelerators)
      : accelerators_(std::move(accelerators)) {}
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
  // accelerators, and the page answers later. So a browser key is only
  // offered here, and acts if the page leaves it (S_OK); any other key is no
  // accelerator (S_FALSE) and nothing is done, so that none is typed twice.
  // (On Windows the engine's own object does the work: there the page sees
  // the key only through this call.)
  HRESULT TranslateAccelerator(MSG* msg) override {
    const auto accelerators = accelerators_.lock();
    return msg != nullptr && accelerators != nullptr && accelerators->Offer(*msg) ? S_OK : S_FALSE;
  }

 private:
  std::weak_ptr<Accelerators> accelerators_;
  unsigned long references_ = 1;
};

}  // namespace

IDispatch* NewAutomationObject(std::weak_ptr<Accelerators> accelerators) {
  return new AutomationObject(std::move(accelerators));
}

}  // namespace browser::webkitgtk
