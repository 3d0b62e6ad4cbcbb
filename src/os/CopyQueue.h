// Copies that may take long: the files of a drop, copied one after another
// without holding up the window.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace os {

struct CopyItem {
  std::string source;
  std::string destination;
};

// Copies every item, in order, as CopyFileA with failIfExists would (never over
// an existing file, never a partial one), after the items of every earlier call,
// and then runs `done` on the thread of the message loop. A failed item does not
// stop the others. Returns at once where the platform copies in the background;
// the user may then see the progress and stop the copies, and `done` still runs.
void QueueCopies(std::vector<CopyItem> items, std::function<void()> done);

}  // namespace os
