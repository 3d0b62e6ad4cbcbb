// The base of every test of the launcher under Wine: no launcher of an earlier
// test is left running before or after it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "harness/Launcher.h"

namespace ostrel::wine {

using namespace std::chrono_literals;

// Wine starts the first program of a prefix, and the browser control, slowly.
inline constexpr std::chrono::milliseconds kWindowLimit = 60s;
inline constexpr std::chrono::milliseconds kExitLimit = 15s;
inline constexpr std::chrono::milliseconds kStateLimit = 10s;

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override { Launcher::KillAll(); }
  void TearDown() override { Launcher::KillAll(); }
};

}  // namespace ostrel::wine
