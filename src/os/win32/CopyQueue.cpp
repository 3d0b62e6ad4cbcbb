// Windows backend of the copy queue: the copies run at once, on the caller's
// thread, as the drop handler always made them there.
#include "os/CopyQueue.h"

#include "os/FileCopy.h"

namespace os {

void QueueCopies(std::vector<CopyItem> items, std::function<void()> done) {
  for (const CopyItem& item : items) CopyFileA(item.source.c_str(), item.destination.c_str(), TRUE);
  if (done) done();
}

}  // namespace os
