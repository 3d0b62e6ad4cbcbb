// The headless window backend: it records what the class library asks of the
// platform, and lets a test play the platform's part (ticks, events, messages).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

namespace vcl::fake {

struct WindowRecord {
  TForm* form = nullptr;
  bool shown = false;
  TWindowState state = wsNormal;
  int restores = 0;
  int broughtToFront = 0;
  std::string activationToken;  // of the last BringToFront
  TWinControl* focused = nullptr;
};

struct ErrorBox {
  std::string title;
  std::string text;
};

// What the backend saw since the last Reset.
struct Record {
  std::vector<ErrorBox> errorBoxes;
  std::deque<MSG> posted;
  int initializeCalls = 0;
  int runLoopCalls = 0;
  bool quitRequested = false;
  bool failInitialize = false;  // Initialize throws, as with no display
};

Record& State();
void Reset();

// The form's window; nullptr if the form has none yet.
WindowRecord* WindowOf(TForm& form);
// The window manager changes the window's state and tells the form.
void ChangeWindowState(TForm& form, TWindowState state);

bool TimerRunning(TTimer& timer);
// How often the timer was started since it was made: a restart shows here.
int TimerStarts(TTimer& timer);
unsigned TimerInterval(TTimer& timer);
// One tick of a running timer; false if it is not running.
bool Tick(TTimer& timer);

// Delivers the posted messages in order, as the loop would; returns how many.
int DeliverPosted();

}  // namespace vcl::fake

namespace vcl::fake {
// IsDialogMessageA answers for messages to `dialog` and to the windows listed
// as inside it; each message it takes is recorded as delivered.
struct DialogRecord {
  std::vector<HWND> insideWindows;
  std::vector<MSG> delivered;
};
DialogRecord& Dialogs();
}  // namespace vcl::fake
