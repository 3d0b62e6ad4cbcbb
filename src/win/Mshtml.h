// The document interfaces that page presentation uses: the HTML document, its
// body element, and the body element's own interface with the scroll attribute.
#pragma once

#ifdef _WIN32
#include <mshtml.h>
#else
#include <string>

#include "win/Com.h"

struct IHTMLElement : IDispatch {
 protected:
  ~IHTMLElement() = default;
};

struct IHTMLDocument2 : IDispatch {
  // The page's body element, one reference for the caller; nullptr while there is none.
  virtual HRESULT get_body(IHTMLElement** body) = 0;

 protected:
  ~IHTMLDocument2() = default;
};

struct IHTMLBodyElement : IDispatch {
  // Sets the body's scroll attribute ("yes", "no", "auto").
  virtual HRESULT put_scroll(BSTR value) = 0;

 protected:
  ~IHTMLBodyElement() = default;
};

inline constexpr IID IID_IHTMLDocument2{
    0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
inline constexpr IID IID_IHTMLBodyElement{
    0x3050F1D8, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
#endif
