// The shell's own "open": the program registered for a file's type, or the
// handler registered for an address's scheme. The text goes to the shell as the
// file to open, never through a command line, so its characters are no commands.
#include "os/Shell.h"

#include <cstdint>

namespace os {

BOOL ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                   const char* directory, int showCommand) {
  // An empty name is no file: it is not handed to the shell, whose answer to one
  // is documented nowhere.
  if (file == nullptr || file[0] == '\0') return FALSE;
  const HINSTANCE result = ::ShellExecuteA(owner, verb, file, parameters, directory, showCommand);
  // Values up to 32 are the shell's error codes; anything above means started.
  return reinterpret_cast<std::intptr_t>(result) > 32 ? TRUE : FALSE;
}

}  // namespace os
