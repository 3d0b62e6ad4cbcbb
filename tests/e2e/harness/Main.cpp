// The end-to-end tests' entry: a network and a /run/user of their own first,
// then the tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/PrivateNetwork.h"
#include "support/PrivateRunUser.h"
#include "support/x11/X11Window.h"

int main(int argc, char** argv) {
  // Before GoogleTest or anything else can start a thread.
  if (const std::string error = ostrel::e2e::EnterPrivateNetwork(); !error.empty()) {
    std::fprintf(stderr,
                 "note: no private network (%s); port 1200 is shared with the machine, so "
                 "no other test run may use it meanwhile\n",
                 error.c_str());
  }
  if (const std::string error = ostrel::e2e::HideUserRuntimeFolders(); !error.empty()) {
    std::fprintf(stderr,
                 "note: /run/user is the machine's (%s); a launcher running in this user's "
                 "session is seen by the tests, and tests of the runtime folder are skipped\n",
                 error.c_str());
  }
  // Some tests listen to the X server on a thread of their own.
  ostrel::e2e::X11::AllowThreads();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
