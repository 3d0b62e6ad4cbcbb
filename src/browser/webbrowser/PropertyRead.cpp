/*
 * Reads a property through IDispatch::Invoke and turns a failure into an exception carrying
 * readable ANSI text. Both public readers pass a variant they own to Read, which either fills it
 * or throws, and then convert what came back. Error text is chosen by ErrorText, from the object's
 * own description first and the system's message table after that. Holder structs free the variant
 * and the exception strings on every path, including a throw.
 */
#include "browser/webbrowser/PropertyRead.h"

#include <oleauto.h>
#include <windows.h>

#include <cstdio>

#include "vcl/SysUtils.h"

namespace browser::webbrowser {
namespace {

std::string AnsiFromWide(BSTR text) {
  const int length = static_cast<int>(SysStringLen(text));
  if (length == 0) return {};
  // The explicit length means no terminator is counted in `size`, so the string holds just the
  // converted characters.
  const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, length, ansi.data(), size, nullptr, nullptr);
  return ansi;
}

std::string SystemText(HRESULT code) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  // The buffer stays null when the system has no message for the code, and a std::string must not
  // be built from a null pointer.
  std::string text(buffer != nullptr ? buffer : "", buffer != nullptr ? length : 0);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) {
    char fallback[32];
    // E_POINTER without a system text would give "Error 0x80004003": 16 characters, well within
    // the buffer.
    std::snprintf(fallback, sizeof fallback, "Error 0x%08lX",
                  static_cast<unsigned long>(static_cast<DWORD>(code)));
    text = fallback;
  }
  return text;
}

// Owns the texts that a failed Invoke may leave in its EXCEPINFO.
struct ExcepInfoHolder {
  EXCEPINFO info{};
  ~ExcepInfoHolder() {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
};

struct VariantHolder {
  VARIANT value;
  VariantHolder() { VariantInit(&value); }
  ~VariantHolder() { VariantClear(&value); }
};

void Read(IDispatch* object, DISPID id, VARIANT* result) {
  if (object == nullptr) throw Exception(SystemText(E_POINTER));
  DISPPARAMS noArguments{nullptr, nullptr, 0, 0};
  ExcepInfoHolder excep;
  UINT argumentError = 0;
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                    &noArguments, result, &excep.info, &argumentError);
  // Any other success code, S_FALSE included, also ends in the throw below.
  if (hr == S_OK) return;
  // A server may postpone filling in its strings until this callback, so it has to run before
  // ErrorText looks at them.
  if (hr == DISP_E_EXCEPTION && excep.info.pfnDeferredFillIn != nullptr)
    excep.info.pfnDeferredFillIn(&excep.info);
  VariantClear(result);
  throw Exception(ErrorText(hr, &excep.info));
}

}  // namespace

std::string ErrorText(HRESULT result, const EXCEPINFO* excepInfo) {
  if (result == DISP_E_EXCEPTION && excepInfo != nullptr) {
    if (excepInfo->bstrDescription != nullptr && SysStringLen(excepInfo->bstrDescription) > 0)
      return AnsiFromWide(excepInfo->bstrDescription);
    if (FAILED(excepInfo->scode)) return SystemText(excepInfo->scode);
  }
  return SystemText(result);
}

bool ReadBoolProperty(IDispatch* object, DISPID id) {
  VariantHolder value;
  Read(object, id, &value.value);
  if (V_VT(&value.value) == VT_BOOL) return V_BOOL(&value.value) != VARIANT_FALSE;
  // Converts in place: an integer 5 becomes VARIANT_TRUE, an empty variant false, while VT_NULL
  // fails and throws.
  const HRESULT converted = VariantChangeType(&value.value, &value.value, 0, VT_BOOL);
  if (FAILED(converted)) throw Exception(SystemText(converted));
  return V_BOOL(&value.value) != VARIANT_FALSE;
}

IDispatch* ReadObjectProperty(IDispatch* object, DISPID id) {
  VariantHolder value;
  Read(object, id, &value.value);
  switch (V_VT(&value.value)) {
    case VT_EMPTY:
    case VT_NULL:
      return nullptr;
    case VT_DISPATCH: {
      // The reference passes from the variant to the caller.
      IDispatch* dispatch = V_DISPATCH(&value.value);
      // Without this the holder's VariantClear would release the reference being returned.
      V_VT(&value.value) = VT_EMPTY;
      return dispatch;
    }
    case VT_UNKNOWN: {
      IDispatch* dispatch = nullptr;
      // QueryInterface adds the caller's reference; the holder still releases the variant's own. A
      // null VT_UNKNOWN yields nullptr.
      if (V_UNKNOWN(&value.value) != nullptr &&
          FAILED(V_UNKNOWN(&value.value)
                     ->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        throw Exception(SystemText(DISP_E_TYPEMISMATCH));
      return dispatch;
    }
    default:
      throw Exception(SystemText(DISP_E_TYPEMISMATCH));
  }
}

}  // namespace browser::webbrowser
