// The document mode the system's control renders in. Left alone, a hosted
// control renders every page as the oldest engine did (no addEventListener,
// JSON or flexbox); a value under the engine's feature controls, keyed by the
// program's file name, selects the current standards mode instead.
#pragma once

#include <windows.h>

#include <string>

namespace browser::webbrowser {

// Standards mode of the current engine, whatever the page's doctype says.
constexpr DWORD kCurrentStandardsMode = 11001;

enum class EmulationResult { kWritten, kAlreadySet, kFailed };

// Writes kCurrentStandardsMode for `program` (a file name such as
// "Ostrel.exe") under the current user's feature controls, unless a value for
// that name is there already, there or machine-wide: an administrator's or
// Setup's choice holds. A failure is no error: the control then renders as the
// system decides.
EmulationResult EnsureBrowserEmulation(const std::wstring& program);

// The same for the running program's own file name.
EmulationResult EnsureBrowserEmulation();

}  // namespace browser::webbrowser
