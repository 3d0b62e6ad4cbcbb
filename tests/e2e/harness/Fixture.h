// GoogleTest fixtures that give each test its own Session. A test whose tools
// or binaries are missing is skipped with the reason, not failed.
//
// Processes a test starts are best kept in the test body: they are then gone
// before the Session, and the Session's sweep only has true leftovers to kill.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/x11/Session.h"

namespace ostrel::e2e {

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto options = OptionsForSession();
    const auto missing = Session::MissingTools(options);
    if (!missing.empty()) GTEST_SKIP() << "needs programs that are not installed: " << missing;
    session_ = std::make_unique<Session>(options);
  }
  void TearDown() override { session_.reset(); }

  virtual SessionOptions OptionsForSession() const { return {}; }

  Session& XSession() { return *session_; }
  X11& X() { return session_->X(); }
  Input& UserInput() { return session_->UserInput(); }

 private:
  std::unique_ptr<Session> session_;
};

// For tests of the launcher itself: needs the launcher and the stand-in local
// web application built.
class LauncherTest : public SessionTest {
 protected:
  void SetUp() override {
    if (!Session::LauncherBuilt()) {
      GTEST_SKIP() << "the launcher is not built: " << Session::LauncherPath();
    }
    if (!Session::LocalAppBuilt()) {
      GTEST_SKIP() << "the local web application stand-in is not built: "
                   << Session::LocalAppPath();
    }
    SessionTest::SetUp();
  }
};

}  // namespace ostrel::e2e
