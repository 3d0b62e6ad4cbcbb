// The headless OS backend: every service records its calls, and a test decides
// what the system answers.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "os/InstanceGuard.h"

namespace os::fake {

enum class LockState { kFree, kHeldByAnother, kCannotCreate };

struct PostedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct ShellCall {
  std::string verb;
  std::string file;
  int showCommand;
};

struct CopyCall {
  std::string existing;
  std::string newFile;
  BOOL failIfExists;
};

struct Record {
  // Instance guard and hand-over.
  LockState lock = LockState::kFree;
  std::vector<std::string> mutexNames;
  bool runningWindowExists = true;
  std::vector<std::string> searchedClasses;
  std::vector<PostedMessage> remotePosts;
  int remoteForegrounds = 0;
  std::vector<std::string> publishedClasses;
  HandOverReceiver receiver;

  // OLE.
  int oleInitializeCalls = 0;
  int oleUninitializeCalls = 0;

  // Shell, copies, drops, sleeps.
  std::vector<ShellCall> shellCalls;
  std::vector<CopyCall> copyCalls;
  std::function<BOOL(const CopyCall&)> copyResult;  // default: succeeds
  std::vector<HWND> dropTargets;
  int dropsFinished = 0;
  std::vector<DWORD> sleeps;

  // Single-byte text: Latin-1 with "?" for everything else, and these lead bytes.
  std::vector<unsigned char> leadBytes;
};

Record& State();
void Reset();

// Copies queued with QueueCopies run on a thread of their own, as on Linux,
// through CopyFileWithProgressA; what they hand back to the loop waits until a
// test runs it. FinishCopies waits for every queued copy and runs what came
// back, `done` included; ShutDownCopies stops them and drops it.
void FinishCopies();
void ShutDownCopies();

// A drop of these paths, as the desktop would hand it over.
HDROP MakeDrop(std::vector<std::string> paths);
// Drops made and not yet released.
int OpenDrops();

}  // namespace os::fake
