// Reading the control's properties through its IDispatch. A read that does not
// succeed throws Exception with the control's own description of the error, or
// the system's text for its result code.
#pragma once

#include <oaidl.h>

#include <string>

namespace browser::webbrowser {

// The message for a failed call: `excepInfo`'s description when `result` is
// DISP_E_EXCEPTION and the control gave one, otherwise the system's text for
// the code (the exception's own code when it carries one), with no trailing
// line break, or "Error 0x%08X" when the system has no text for it.
std::string ErrorText(HRESULT result, const EXCEPINFO* excepInfo);

// Property `id`, read with DISPATCH_PROPERTYGET and no arguments.
bool ReadBoolProperty(IDispatch* object, DISPID id);
// One reference for the caller, or nullptr when the property holds no object.
IDispatch* ReadObjectProperty(IDispatch* object, DISPID id);

}  // namespace browser::webbrowser
