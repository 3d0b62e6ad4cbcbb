// Copies files into a folder the way the launcher copies a drop: each under its
// own name part, through the same copy routine, never replacing a file. The
// benchmark times this program against cp on the same files.
#include <cstdio>
#include <cstring>
#include <string>

#include "os/FileCopy.h"
#include "os/FileName.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER FILE...\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  if (folder.back() != '/') folder += '/';
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string destination = folder + std::string(os::ExtractFileName(argv[i]));
    if (os::CopyFileA(argv[i], destination.c_str(), TRUE) == FALSE) {
      std::fprintf(stderr, "%s: %s\n", argv[i], std::strerror(os::GetLastCopyError()));
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
