// A stand-in for the system's icacls.exe, which Wine has only as a stub that
// changes nothing and says nothing. The installer test puts it in the prefix's
// system folder to see the arguments icacls gets, as Windows splits the command
// line, and to make it fail:
//   OSTREL_FAKE_ICACLS_LOG   file to which each call appends its arguments,
//                            one a line, and then an empty line
//   OSTREL_FAKE_ICACLS_EXIT  the exit code, 0 when unset; any other code
//                            comes with icacls's message for a refused change
#include <windows.h>
// CommandLineToArgvW; it needs <windows.h> first.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();
  return out;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return 87;  // ERROR_INVALID_PARAMETER

  if (const char* log = std::getenv("OSTREL_FAKE_ICACLS_LOG"); log != nullptr && *log != '\0') {
    if (FILE* file = std::fopen(log, "ab")) {
      for (int i = 1; i < count; ++i) std::fprintf(file, "%s\n", Utf8(arguments[i]).c_str());
      std::fputs("\n", file);
      std::fclose(file);
    }
  }

  const char* exitText = std::getenv("OSTREL_FAKE_ICACLS_EXIT");
  const int exitCode = exitText != nullptr ? std::atoi(exitText) : 0;
  if (exitCode != 0 && count > 1) {
    std::printf("%s: Access is denied.\r\n", Utf8(arguments[1]).c_str());
    std::printf("Successfully processed 0 files; Failed processing 1 files\r\n");
  }
  LocalFree(arguments);
  return exitCode;
}
