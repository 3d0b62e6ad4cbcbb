/*
 * Gives a window its own accessible name, description, value and role without replacing the rest
 * of its standard accessibility. DescribeWindow stores the facts on the heap, hangs them on the
 * window as a property and subclasses it. The subclass answers WM_GETOBJECT for the client area
 * with a DescribedAccessible, which asks the facts first and falls back to the standard object.
 * Each such object shares the facts with the window, so a new description reaches objects already
 * handed out, and WM_NCDESTROY empties the facts for them too.
 */
#include "os/win32/Accessible.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>
#include <memory>
#include <new>
#include <utility>

namespace os::win32 {
namespace {

// The procedure and this id together name the subclass, so installing and removing it must use the
// same pair.
constexpr UINT_PTR kSubclassId = 0x4F41;  // "OA"
// The window's facts, found again when the window is described anew.
constexpr wchar_t kFactsProperty[] = L"OstrelAccessibleFacts";

// The facts of one window, shared by every object handed out for it, so that
// an object a screen reader still holds after the window has gone asks nothing
// of the code that described it.
struct Described {
  AccessibleFacts facts;
};
using DescribedRef = std::shared_ptr<Described>;

// Anything else, such as child id 1 or a VARIANT that is not VT_I4, goes to the standard object.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The window's standard client object, with the described facts put over it
// for the object itself (its children keep theirs).
class DescribedAccessible final : public IAccessible {
 public:
  // Takes over the caller's reference to `standard` without adding one; the destructor releases
  // it, so the caller must not.
  DescribedAccessible(IAccessible* standard, DescribedRef described)
      : standard_(standard), described_(std::move(described)) {}
  // A copy would release `standard_` a second time.
  DescribedAccessible(const DescribedAccessible&) = delete;
  DescribedAccessible& operator=(const DescribedAccessible&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, __uuidof(IAccessible))) {
      *object = static_cast<IAccessible*>(this);
      // The pointer handed out carries its own reference, which the receiver must release.
      AddRef();
      return S_OK;
    }
    // The children's enumeration and the window behind the object are the
    // standard object's. Nothing else is passed on: in particular not its
    // marshalling, which would hand out the standard object in place of this.
    if (IsEqualIID(iid, IID_IEnumVARIANT) || IsEqualIID(iid, IID_IOleWindow))
      return standard_->QueryInterface(iid, object);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the object may be gone after the delete; the atomic
    // decrement lets just one thread see zero.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) override {
    return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, argumentError);
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // Every result but S_OK falls through, E_POINTER and E_OUTOFMEMORY included, so a null `name`
    // is left to the standard object to answer.
    if (IsSelf(child) && Answer(&AccessibleFacts::name, name) == S_OK) return S_OK;
    return standard_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (IsSelf(child) && Answer(&AccessibleFacts::description, description) == S_OK) return S_OK;
    return standard_->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (IsSelf(child) && Answer(&AccessibleFacts::value, value) == S_OK) return S_OK;
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    // Role 0 stands for "none given" and leaves the standard role in place.
    if (role != nullptr && IsSelf(child) && described_->facts.role != 0) {
      VariantInit(role);
      role->vt = VT_I4;
      role->lVal = described_->facts.role;
      return S_OK;
    }
    return standard_->get_accRole(child, role);
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT child) override {
    return standard_->accSelect(how, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  // Names and values are the launcher's to set: screen readers only read them.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  // Private, so that the object can only live on the heap and end through Release.
  ~DescribedAccessible() { standard_->Release(); }

  // S_OK with the text when the facts give one, S_FALSE to leave it to the
  // standard object. The describing code's texts are only read while the
  // window lives (the facts are dropped with it).
  HRESULT Answer(std::function<std::wstring()> AccessibleFacts::*which, BSTR* text) const {
    if (text == nullptr) return E_POINTER;
    // The member pointer picks name, description or value, so the three getters share this one
    // path.
    const auto& read = described_->facts.*which;
    // Calling an empty function would throw. This is also the way out for objects still held after
    // WM_NCDESTROY has emptied the facts.
    if (!read) return S_FALSE;
    // No C++ exception may cross a COM call, so a throwing callback counts as giving no text.
    try {
      const std::wstring answer = read();
      // An empty text counts as none: the standard object's text is used instead of a blank.
      if (answer.empty()) return S_FALSE;
      *text = ::SysAllocStringLen(answer.data(), static_cast<UINT>(answer.size()));
      return *text != nullptr ? S_OK : E_OUTOFMEMORY;
    } catch (...) {
      return S_FALSE;
    }
  }

  // Starts at 1 for the creator, whose share AnswerClientObject releases.
  std::atomic<ULONG> references_{1};
  IAccessible* standard_;
  DescribedRef described_;
};

// Returns 0 when no object could be made, which sends the message on to the default handling.
LRESULT AnswerClientObject(HWND window, WPARAM wParam, const DescribedRef& described) {
  IAccessible* standard = nullptr;
  if (FAILED(::CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard))) ||
      standard == nullptr)
    return 0;
  auto* object = new (std::nothrow) DescribedAccessible(standard, described);
  if (object == nullptr) {
    // No wrapper took over the reference, so it has to be released here.
    standard->Release();
    return 0;
  }
  const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), wParam, object);
  // LresultFromObject holds its own reference for the client. If it failed, this is the last one,
  // and the wrapper goes together with the standard object.
  object->Release();
  return result;
}

LRESULT CALLBACK OnDescribedMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR data) {
  auto* described = reinterpret_cast<DescribedRef*>(data);
  // Only the low 32 bits hold the object id. OBJID_CLIENT is -4, but a 64-bit lParam may arrive as
  // 0x00000000FFFFFFFC; cutting it to DWORD and reading that as LONG gives -4 either way.
  if (msg == WM_GETOBJECT && static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
    // Zero and negative results are failures, so the window then answers as if it had not been
    // described.
    if (const LRESULT answer = AnswerClientObject(window, wParam, *described); answer > 0)
      return answer;
  } else if (msg == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, OnDescribedMessage, kSubclassId);
    ::RemovePropW(window, kFactsProperty);
    (*described)->facts = {};
    // Frees only the window's share; accessible objects still held keep the emptied facts alive.
    // The subclass and the property go first, as both hold this pointer, and the message is still
    // passed on below.
    delete described;
  }
  return ::DefSubclassProc(window, msg, wParam, lParam);
}

}  // namespace

bool DescribeWindow(HWND window, AccessibleFacts facts) {
  // A window can only be subclassed from its own thread. The same check keeps the replacing of
  // facts on the thread that handles the window's messages.
  if (window == nullptr || !::IsWindow(window) ||
      ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId())
    return false;
  // Described before: the facts are swapped in place, with no second subclass or allocation.
  if (auto* described = static_cast<DescribedRef*>(::GetPropW(window, kFactsProperty))) {
    (*described)->facts = std::move(facts);
    return true;
  }
  // The property and the subclass data can each hold just a raw pointer, so the shared pointer
  // itself lives on the heap until WM_NCDESTROY.
  auto* described = new DescribedRef(std::make_shared<Described>(Described{std::move(facts)}));
  if (!::SetPropW(window, kFactsProperty, described)) {
    delete described;
    return false;
  }
  // If this fails, the property must be removed before the delete, or the next call would find a
  // dangling pointer and write through it.
  if (!::SetWindowSubclass(window, OnDescribedMessage, kSubclassId,
                           reinterpret_cast<DWORD_PTR>(described))) {
    ::RemovePropW(window, kFactsProperty);
    delete described;
    return false;
  }
  return true;
}

// The event carries no text: listeners ask the window again, so the facts must already give the
// new name when this is called.
void AnnounceNameChange(HWND window) {
  if (window != nullptr)
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

// As with the name, call this after the description has changed; DescribeWindow itself announces
// nothing.
void AnnounceDescriptionChange(HWND window) {
  if (window != nullptr)
    ::NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace os::win32
