// The fake file copy, in a source of its own: tests of drops onto real files
// link the rest of the fake OS with the real copy instead.
#include "os/FileCopy.h"
#include "os/fake/FakeOs.h"

namespace os {

BOOL CopyFileA(const char* existing, const char* newFile, BOOL failIfExists) {
  fake::CopyCall call{existing != nullptr ? existing : "", newFile != nullptr ? newFile : "",
                      failIfExists};
  fake::State().copyCalls.push_back(call);
  return fake::State().copyResult ? fake::State().copyResult(call) : TRUE;
}

BOOL CopyFileWithProgressA(const char* existing, const char* newFile, BOOL failIfExists,
                           const CopyProgressRoutine&) {
  return CopyFileA(existing, newFile, failIfExists);
}

int GetLastCopyError() { return 0; }

}  // namespace os
