// Reading and writing the variant arguments of the control's events. The
// control passes most of them by reference; anything unexpected reads as empty
// or false rather than being trusted.
#pragma once

#include <oaidl.h>

#include <string>

namespace browser::webbrowser {

// Wide text held by `value`: VT_BSTR, VT_BYREF|VT_BSTR, or VT_BYREF|VT_VARIANT
// pointing at either. A null BSTR, a null variant or any other type gives
// empty text.
std::u16string VariantText(const VARIANT* value);

// A VT_BOOL, by value or by reference (also through VT_BYREF|VT_VARIANT);
// false for a null variant or any other type.
bool VariantBool(const VARIANT* value);

// Writes `flag` through a VT_BYREF|VT_BOOL (or a VT_BYREF|VT_VARIANT holding
// VT_BOOL); anything else is left as it is. True when written.
bool SetByRefBool(VARIANT* value, bool flag);

// A 32-bit integer (VT_I4, VT_UI4, VT_INT, VT_UINT), by value or by reference;
// 0 for a null variant or any other type.
long VariantLong(const VARIANT* value);

// True when `value` is a VT_BYREF|VT_DISPATCH with somewhere to write.
bool CanSetByRefDispatch(const VARIANT* value);
// Hands `object` (and the caller's reference to it) over through a
// VT_BYREF|VT_DISPATCH, writing over what was there; anything else releases
// `object` and is left as it is. True when written.
bool SetByRefDispatch(VARIANT* value, IDispatch* object);

// The argument at `position` in the event's declared order (DISPPARAMS holds
// them last first), or nullptr when the call has fewer.
VARIANT* EventArgument(const DISPPARAMS* params, unsigned position, unsigned declaredCount);

}  // namespace browser::webbrowser
