// A look at the Windows file copy's temporary from inside, for its tests: the
// hook runs on the copying thread once the temporary holds every byte and before
// it is published under its final name.
#pragma once

#include <functional>
#include <string>

namespace os {

using CopyTemporaryHook = std::function<void(const std::wstring& temporaryPath)>;
// An empty hook removes the hook. Not for use while copies run.
void SetCopyTemporaryHook(CopyTemporaryHook hook);

}  // namespace os
