// What a screen reader reads about a window: its client object, asked for the
// way screen readers ask (AccessibleObjectFromWindow, WM_GETOBJECT), and its
// role, name, value and description read back. Link oleacc and oleaut32.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>

namespace ostrel::test_support {

struct AccessibleReading {
  bool found = false;  // the window gave an object at all
  long role = 0;
  std::string name, value, description;
};

namespace detail {

inline std::string Narrow(BSTR text) {
  if (text == nullptr) return {};
  const int length = static_cast<int>(::SysStringLen(text));
  std::string narrow(static_cast<size_t>(::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0,
                                                               nullptr, nullptr)),
                     '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), static_cast<int>(narrow.size()),
                        nullptr, nullptr);
  ::SysFreeString(text);
  return narrow;
}

template <typename Read>
std::string ReadText(Read read) {
  BSTR text = nullptr;
  return SUCCEEDED(read(&text)) ? Narrow(text) : std::string();
}

}  // namespace detail

inline AccessibleReading ReadAccessible(HWND window) {
  AccessibleReading reading;
  IAccessible* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
      object == nullptr)
    return reading;
  reading.found = true;
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role;
  ::VariantInit(&role);
  if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) reading.role = role.lVal;
  ::VariantClear(&role);
  reading.name = detail::ReadText([&](BSTR* text) { return object->get_accName(self, text); });
  reading.value = detail::ReadText([&](BSTR* text) { return object->get_accValue(self, text); });
  reading.description =
      detail::ReadText([&](BSTR* text) { return object->get_accDescription(self, text); });
  object->Release();
  return reading;
}

}  // namespace ostrel::test_support
