// The in-place interface of the browser's automation object, through which the
// page's own keyboard handling gets a message (its accelerators).
#pragma once

#ifdef _WIN32
#include <oleidl.h>
#else
#include "win/Com.h"

struct IOleInPlaceActiveObject : IUnknown {
  // Lets the object handle `msg` as an accelerator; S_OK when it did.
  virtual HRESULT TranslateAccelerator(MSG* msg) = 0;

 protected:
  ~IOleInPlaceActiveObject() = default;
};

inline constexpr IID IID_IOleInPlaceActiveObject{
    0x00000117, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
#endif
