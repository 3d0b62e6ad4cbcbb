// What screen readers (Narrator, NVDA, JAWS) learn about a window of the
// launcher's own that has no text to read, or whose standard object says too
// little: a role, a name, a description and a value on the window's client
// object, the object they ask the window for (WM_GETOBJECT, OBJID_CLIENT).
// Everything not given here, and everything about the window's children, is
// the system's standard object for the window.
#pragma once

#include <functional>
#include <string>

#include "win/WinTypes.h"

namespace os::win32 {

struct AccessibleFacts {
  long role = 0;  // ROLE_SYSTEM_*; 0 keeps the standard object's
  // Asked each time a screen reader reads them; an empty function keeps the
  // standard object's answer.
  std::function<std::wstring()> name;
  std::function<std::wstring()> description;
  std::function<std::wstring()> value;
};

// From now on `window` answers screen readers with `facts`; called again, the
// new facts replace the old, also for objects a screen reader already holds.
// They are dropped when the window is destroyed, or by DescribeWindow(window,
// {}): the functions are never called after that. False when the window cannot
// be watched (no such window, or one of another thread).
bool DescribeWindow(HWND window, AccessibleFacts facts);

// Tells screen readers that the name (or the description) now reads otherwise.
void AnnounceNameChange(HWND window);
void AnnounceDescriptionChange(HWND window);

}  // namespace os::win32
