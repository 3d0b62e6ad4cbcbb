// The shell's own "open": the program registered for a file's type, or the
// handler registered for an address's scheme. The text goes to the shell as the
// file to open, never through a command line, so its characters are no commands.
// It arrives in UTF-8 and goes to the wide call, so that a local file's name
// keeps every letter.
#include "os/Shell.h"

#include <cstdint>
#include <string>

#include "os/win32/Utf8.h"

namespace os {
namespace {

// Null stays null; false for text that is no UTF-8.
bool Widen(const char* text, std::wstring& out, const wchar_t*& pointer) {
  pointer = nullptr;
  if (text == nullptr) return true;
  if (!win32::Utf8ToWide(text, out)) return false;
  pointer = out.c_str();
  return true;
}

}  // namespace

BOOL ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                   const char* directory, int showCommand) {
  // An empty name is no file: it is not handed to the shell, whose answer to one
  // is documented nowhere.
  if (file == nullptr || file[0] == '\0') return FALSE;
  std::wstring wideVerb, wideFile, wideParameters, wideDirectory;
  const wchar_t* verbText = nullptr;
  const wchar_t* fileText = nullptr;
  const wchar_t* parametersText = nullptr;
  const wchar_t* directoryText = nullptr;
  if (!Widen(verb, wideVerb, verbText) || !Widen(file, wideFile, fileText) ||
      !Widen(parameters, wideParameters, parametersText) ||
      !Widen(directory, wideDirectory, directoryText))
    return FALSE;
  const HINSTANCE result =
      ::ShellExecuteW(owner, verbText, fileText, parametersText, directoryText, showCommand);
  // Values up to 32 are the shell's error codes; anything above means started.
  return reinterpret_cast<std::intptr_t>(result) > 32 ? TRUE : FALSE;
}

}  // namespace os
