#include "browser/webbrowser/VariantArgs.h"

#include <oleauto.h>

namespace browser::webbrowser {
namespace {

std::u16string BstrText(BSTR text) {
  if (text == nullptr) return {};
  // wchar_t is 16 bits on Windows; the length prefix also keeps embedded zeros.
  return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

// A VT_BYREF|VT_VARIANT points at another variant; one level is all the control
// uses, and a chain is not followed further so that a loop cannot recurse.
const VARIANT* Unwrap(const VARIANT* value) {
  if (value != nullptr && V_VT(value) == (VT_BYREF | VT_VARIANT)) return V_VARIANTREF(value);
  return value;
}

}  // namespace

std::u16string VariantText(const VARIANT* value) {
  value = Unwrap(value);
  if (value == nullptr) return {};
  if (V_VT(value) == VT_BSTR) return BstrText(V_BSTR(value));
  if (V_VT(value) == (VT_BYREF | VT_BSTR) && V_BSTRREF(value) != nullptr)
    return BstrText(*V_BSTRREF(value));
  return {};
}

bool VariantBool(const VARIANT* value) {
  value = Unwrap(value);
  if (value == nullptr) return false;
  if (V_VT(value) == VT_BOOL) return V_BOOL(value) != VARIANT_FALSE;
  if (V_VT(value) == (VT_BYREF | VT_BOOL) && V_BOOLREF(value) != nullptr)
    return *V_BOOLREF(value) != VARIANT_FALSE;
  return false;
}

bool SetByRefBool(VARIANT* value, bool flag) {
  if (value == nullptr) return false;
  const VARIANT_BOOL written = flag ? VARIANT_TRUE : VARIANT_FALSE;
  if (V_VT(value) == (VT_BYREF | VT_BOOL) && V_BOOLREF(value) != nullptr) {
    *V_BOOLREF(value) = written;
    return true;
  }
  if (V_VT(value) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(value) != nullptr &&
      V_VT(V_VARIANTREF(value)) == VT_BOOL) {
    V_BOOL(V_VARIANTREF(value)) = written;
    return true;
  }
  return false;
}

long VariantLong(const VARIANT* value) {
  value = Unwrap(value);
  if (value == nullptr) return 0;
  switch (V_VT(value)) {
    case VT_I4:
    case VT_INT:
      return V_I4(value);
    case VT_UI4:
    case VT_UINT:
      return static_cast<long>(V_UI4(value));
    case VT_BYREF | VT_I4:
    case VT_BYREF | VT_INT:
      return V_I4REF(value) != nullptr ? *V_I4REF(value) : 0;
    case VT_BYREF | VT_UI4:
    case VT_BYREF | VT_UINT:
      return V_UI4REF(value) != nullptr ? static_cast<long>(*V_UI4REF(value)) : 0;
    default:
      return 0;
  }
}

bool CanSetByRefDispatch(const VARIANT* value) {
  return value != nullptr && V_VT(value) == (VT_BYREF | VT_DISPATCH) &&
         V_DISPATCHREF(value) != nullptr;
}

bool SetByRefDispatch(VARIANT* value, IDispatch* object) {
  if (!CanSetByRefDispatch(value)) {
    if (object != nullptr) object->Release();
    return false;
  }
  // What was there is the control's (it passes nothing); it is not ours to release.
  *V_DISPATCHREF(value) = object;
  return true;
}

VARIANT* EventArgument(const DISPPARAMS* params, unsigned position, unsigned declaredCount) {
  if (params == nullptr || params->rgvarg == nullptr || position >= declaredCount ||
      params->cArgs != declaredCount)
    return nullptr;
  return &params->rgvarg[declaredCount - 1 - position];
}

}  // namespace browser::webbrowser
