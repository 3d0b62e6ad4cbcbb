/*
 * Answers the OS calls in memory, so that a test can set what the system reports and read back
 * what was asked of it. Most calls append their arguments to, or count themselves in, the one
 * record behind State(), and take their answers from its settings. Posted messages split by
 * window: those for the running copy's are recorded, the others go through the local poster. Reset
 * starts a test afresh, but the local poster stays set.
 */
#include "os/fake/FakeOs.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "os/AnsiText.h"
#include "os/Drop.h"
#include "os/DropList.h"
#include "os/LocalMessages.h"
#include "os/Ole.h"
#include "os/Shell.h"
#include "os/Sleep.h"

namespace os::fake {
namespace {

DWORD lastError = ERROR_SUCCESS;
// Only compared, never dereferenced; it must differ from the windows a test makes, or their
// messages would be recorded as remote posts.
const auto kRemoteWindow = reinterpret_cast<HWND>(0xF00D);
std::function<void(const MSG&)> localPoster;

// The handles made and not yet released. Membership is what makes a handle valid, and the set owns
// the lists behind them.
std::set<HDROP>& Drops() {
  static std::set<HDROP> drops;
  return drops;
}

}  // namespace

Record& State() {
  static Record record;
  return record;
}

void Reset() {
  ShutDownCopies();  // its thread writes the record
  State() = Record{};
  lastError = ERROR_SUCCESS;
  for (HDROP drop : Drops()) delete DropListOf(drop);
  Drops().clear();
}

HDROP MakeDrop(std::vector<std::string> paths) {
  HDROP drop = HandleOf(new DropList{std::move(paths)});
  Drops().insert(drop);
  return drop;
}

int OpenDrops() { return static_cast<int>(Drops().size()); }

}  // namespace os::fake

namespace os {

using fake::State;

HANDLE CreateMutexA(void*, BOOL, const char* name) {
  State().mutexNames.emplace_back(name != nullptr ? name : "");
  switch (State().lock) {
    case fake::LockState::kFree:
      fake::lastError = ERROR_SUCCESS;
      return reinterpret_cast<HANDLE>(1);
    // Still a handle that is not null: the caller tells this case from a free lock by
    // GetLastError() alone.
    case fake::LockState::kHeldByAnother:
      fake::lastError = ERROR_ALREADY_EXISTS;
      return reinterpret_cast<HANDLE>(1);
    case fake::LockState::kCannotCreate:
      fake::lastError = ERROR_ACCESS_DENIED;
      return nullptr;
  }
  return nullptr;
}

DWORD GetLastError() { return fake::lastError; }

HWND FindWindowA(const char* className, const char*) {
  State().searchedClasses.emplace_back(className != nullptr ? className : "");
  return State().runningWindowExists ? fake::kRemoteWindow : nullptr;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == fake::kRemoteWindow) {
    State().remotePosts.push_back({window, message, wParam, lParam});
    return TRUE;
  }
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  return PostLocalMessage(msg);
}

BOOL SetForegroundWindow(HWND window) {
  if (window != fake::kRemoteWindow) return FALSE;
  ++State().remoteForegrounds;
  return TRUE;
}

void PublishMainWindow(HWND, const char* className, HandOverReceiver receiver) {
  State().publishedClasses.emplace_back(className != nullptr ? className : "");
  State().receiver = std::move(receiver);
}

void SetLocalMessagePoster(std::function<void(const MSG&)> poster) {
  fake::localPoster = std::move(poster);
}

BOOL PostLocalMessage(const MSG& message) {
  if (!fake::localPoster) return FALSE;
  fake::localPoster(message);
  return TRUE;
}

HRESULT OleInitialize(void*) {
  ++State().oleInitializeCalls;
  return 0;
}

void OleUninitialize() { ++State().oleUninitializeCalls; }

BOOL ShellExecuteA(HWND, const char* verb, const char* file, const char*, const char*,
                   int showCommand) {
  State().shellCalls.push_back(
      {verb != nullptr ? verb : "", file != nullptr ? file : "", showCommand});
  return TRUE;
}

void DragAcceptFiles(HWND window, BOOL accept) {
  // Refusing drops records nothing and leaves an earlier entry for the window in place.
  if (accept != FALSE) State().dropTargets.push_back(window);
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
  // Looked up before it is dereferenced, since a finished drop's list is already deleted.
  if (drop == nullptr || fake::Drops().count(drop) == 0) return 0;
  return QueryDropList(*DropListOf(drop), index, buffer, size);
}

void DragFinish(HDROP drop) {
  // Erasing first makes a second finish, or an unknown handle, a no-op that is neither counted nor
  // deleted.
  if (fake::Drops().erase(drop) == 0) return;
  ++State().dropsFinished;
  delete DropListOf(drop);
}

void Sleep(DWORD milliseconds) { State().sleeps.push_back(milliseconds); }

std::string WideToAnsi(std::u16string_view wide) {
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char16_t unit = wide[i];
    // A surrogate pair gives one "?": for D83D DE00 the index skips DE00, while `unit` still holds
    // D83D, which is above FF. A lone surrogate also gives one "?", and 00E9 becomes the byte E9.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF)
      ++i;  // one character, outside Latin-1
    out.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
  }
  return out;
}

bool IsDBCSLeadByte(unsigned char byte) {
  const auto& lead = State().leadBytes;
  return std::find(lead.begin(), lead.end(), byte) != lead.end();
}

}  // namespace os
