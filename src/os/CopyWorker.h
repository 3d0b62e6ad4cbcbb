// The thread behind QueueCopies, the same on every backend that copies in the
// background: batches of copies, one item after another, batch after batch, with
// what the user sees of them reported to the loop's thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/CopyQueue.h"

namespace os {

// Where a batch stands. Bytes count only the files measured before the batch began.
struct CopyStatus {
  std::string current;  // the source being copied
  std::size_t filesDone = 0;
  std::size_t filesTotal = 0;
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesTotal = 0;
  std::size_t batchesWaiting = 0;  // behind this one
};

struct CopyFailure {
  std::string source;
  int error;  // as the copy function returned it
};

struct BatchEnd {
  std::vector<CopyFailure> failures;  // in the order of the batch
  bool cancelled = false;             // items were left out on request
};

struct CopyBackend {
  // Copies one item, calling `progress` with the item's bytes copied so far as it
  // goes on; when that answers false the copy stops and leaves nothing. Returns 0
  // or the reason of the failure.
  std::function<int(const CopyItem&, const std::function<bool(std::uint64_t)>& progress)> copy;
  // The size of a source, 0 when unknown.
  std::function<std::uint64_t(const std::string& source)> sizeOf;
  // Runs a task on the loop's thread, later, in the order posted.
  std::function<void(std::function<void()>)> post;
};

// What the user sees, on the loop's thread.
struct CopyObserver {
  std::function<void(const CopyStatus&)> started;   // a batch begins
  std::function<void(const CopyStatus&)> progress;  // now and then while it copies
  std::function<void(const BatchEnd&)> ended;       // before the batch's own `done`
};

class CopyWorker {
 public:
  // The reason an item that was stopped half-way or never begun is reported with.
  static constexpr int kCancelled = -1;
  // How often progress reaches the loop at most.
  static constexpr auto kProgressInterval = std::chrono::milliseconds(100);
  // How long Shutdown waits for a copy to take note of being stopped.
  static constexpr auto kShutdownBound = std::chrono::milliseconds(1500);

  explicit CopyWorker(CopyBackend backend);
  ~CopyWorker();
  CopyWorker(const CopyWorker&) = delete;
  CopyWorker& operator=(const CopyWorker&) = delete;

  void SetObserver(CopyObserver observer);  // loop thread, before the first batch
  void Queue(std::vector<CopyItem> items, std::function<void()> done);
  // Stops the batch being copied and drops the items of those behind it; each
  // batch still ends, with its `done`.
  void CancelAll();
  // Whether a batch is being copied or waiting, as the loop's thread sees it:
  // until the last `done` has run.
  [[nodiscard]] bool Busy() const;
  // Cancels everything and never runs the `done` of what was queued. For the
  // end of the program; Queue starts afresh afterwards. Waits for the thread at
  // most `bound`: a copy blocked in the kernel (a source on a mount that stopped
  // answering) cannot take note of being stopped, and is left behind to end on
  // its own or with the process. What it has written has no name until it is
  // complete (see FileCopy), so nothing partial is left.
  void Shutdown(std::chrono::milliseconds bound = kShutdownBound);

 private:
  // What the thread works on. The thread holds it too, so that one left behind
  // by Shutdown never reaches into a worker that has started afresh or is gone.
  struct State;

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace os
