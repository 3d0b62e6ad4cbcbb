// The copy queue over the recorders' file copy (or the real one), on a thread
// of its own; the loop's side runs when a test says so.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "os/CopyWorker.h"
#include "os/FileCopy.h"
#include "os/fake/FakeOs.h"

namespace os {
namespace {

// A failed copy whose reason the copy routine does not tell.
constexpr int kUnknownReason = 1;

struct Copies {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> tasks;
  // Last, so that it stops before the tasks go.
  CopyWorker worker{CopyBackend{
      [](const CopyItem& item, const CopyProgressRoutine& progress) {
        if (CopyFileWithProgressA(item.source.c_str(), item.destination.c_str(), TRUE, progress))
          return 0;
        const int error = GetLastCopyError();
        return error != 0 ? error : kUnknownReason;
      },
      [](const std::string&) -> std::uint64_t { return 0; },
      [this](std::function<void()> task) {
        const std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
        posted.notify_one();
      }}};
};

Copies& TheCopies() {
  static Copies copies;
  return copies;
}

}  // namespace

void QueueCopies(std::vector<CopyItem> items, std::function<void()> done) {
  TheCopies().worker.Queue(std::move(items), std::move(done));
}

namespace fake {

void FinishCopies() {
  Copies& copies = TheCopies();
  while (copies.worker.Busy()) {
    std::function<void()> task;
    {
      std::unique_lock lock(copies.mutex);
      copies.posted.wait(lock, [&] { return !copies.tasks.empty(); });
      task = std::move(copies.tasks.front());
      copies.tasks.pop_front();
    }
    task();
  }
}

void ShutDownCopies() {
  Copies& copies = TheCopies();
  copies.worker.Shutdown();
  const std::lock_guard lock(copies.mutex);
  copies.tasks.clear();
}

}  // namespace fake
}  // namespace os
