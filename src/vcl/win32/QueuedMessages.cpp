// The application's own message queue (Application->PostMessage): each message
// waits here, and a private message on the thread's queue says when it is due,
// so the two keep the loop's order. The messages live in this queue, not in the
// private message: whatever the loop leaves undelivered at its end goes with
// the queue, once.
#include <deque>

#include "vcl/Backend.h"
#include "vcl/win32/MessageWindow.h"

namespace vcl::win32 {
namespace {

std::deque<MSG>& Queue() {
  static std::deque<MSG> queue;
  return queue;
}

// Private messages posted and not yet delivered.
std::size_t dueNotices = 0;

bool PostDueNotice() {
  if (::PostMessageA(MessageWindow(), kQueuedMessageDue, 0, 0) == FALSE) return false;
  ++dueNotices;
  return true;
}

}  // namespace

void DeliverNextQueuedMessage() {
  if (dueNotices > 0) --dueNotices;
  auto& queue = Queue();
  if (queue.empty()) return;
  MSG msg = queue.front();
  queue.pop_front();
  // A notice that could not be posted (a full thread queue) is made up for
  // here, after the message, so nothing waits without one.
  if (queue.size() > dueNotices) PostDueNotice();
  if (Application != nullptr) Application->ProcessQueuedMessage(msg);
}

}  // namespace vcl::win32

void vcl::backend::PostMessage(const MSG& msg) {
  auto& queue = win32::Queue();
  queue.push_back(msg);
  // With the thread's queue full and no notice on its way, the message fails
  // to post, as the system's PostMessage would.
  if (!win32::PostDueNotice() && win32::dueNotices == 0) queue.pop_back();
}
