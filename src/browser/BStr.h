// Wide text handed to an automation call as a BSTR, for the length of the call.
// On Windows the text is a real BSTR from the system's allocator (length in
// front, freed with the object); elsewhere it is the text itself.
#pragma once

#include <string>
#include <string_view>

#include "win/Com.h"

#ifdef _WIN32
#include <oleauto.h>
#endif

namespace browser {

class BStr {
 public:
  explicit BStr(std::u16string_view text)
#ifdef _WIN32
      : value_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                 static_cast<UINT>(text.size()))) {
  }
  ~BStr() { SysFreeString(value_); }
#else
      : text_(text) {
  }
#endif
  BStr(const BStr&) = delete;
  BStr& operator=(const BStr&) = delete;

  // Null only when the system had no memory for the text.
  operator BSTR() const {  // NOLINT(google-explicit-constructor): passed as the call's argument
#ifdef _WIN32
    return value_;
#else
    return const_cast<char16_t*>(text_.c_str());
#endif
  }

 private:
#ifdef _WIN32
  BSTR value_;
#else
  std::u16string text_;
#endif
};

}  // namespace browser
