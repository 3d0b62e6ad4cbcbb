// Polling for a condition that another process brings about.
#pragma once

#include <windows.h>

#include <chrono>

namespace ostrel::wine {

using namespace std::chrono_literals;

// True as soon as `condition` holds; false if it still does not after `limit`.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(limit.count());
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(50);
  }
}

}  // namespace ostrel::wine
