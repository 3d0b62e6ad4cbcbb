// The headless browser backend: it records what the program asks of the control
// and lets a test play the engine (announce navigations, complete documents,
// close the window) and choose what its properties answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "browser/CppWebBrowser.h"

namespace browser::fake {

struct BrowserRecord {
  std::vector<std::u16string> navigations;
  int stops = 0;
  int stopsWhileAnnouncing = 0;
  int goBacks = 0;
  bool visible = true;
  bool focused = false;
  HWND handle = nullptr;

  // What the properties answer; a set `...Error` makes the read throw it.
  bool busy = false;
  std::function<IDispatch*()> application;
  std::function<IDispatch*()> document;
  std::string busyError;
  std::string applicationError;
  std::string documentError;
  int applicationReads = 0;
  int documentReads = 0;
  int busyReads = 0;
  int handleReads = 0;
  std::string handleError;
  std::string navigateError;       // Navigate throws this
  std::function<void()> onGoBack;  // the engine's answer to a step back
};

// Runs when a browser control is made, before anything else: a test may set up
// the record, or throw to make the control fail.
std::function<void(BrowserRecord&)>& OnCreate();

BrowserRecord& RecordOf(TCppWebBrowser& browser);

// The engine is about to open `url`; true when the navigation goes on.
bool Announce(TCppWebBrowser& browser, const std::u16string& url);

}  // namespace browser::fake
