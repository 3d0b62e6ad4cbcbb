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
  // Cancels everything, waits for the thread, and never runs the `done` of what
  // was queued. For the end of the program; Queue starts afresh afterwards.
  void Shutdown();

 private:
  struct Batch {
    std::uint64_t number;
    std::uint64_t generation;
    std::vector<CopyItem> items;
    std::function<void()> done;
  };

  void Run();
  void CopyBatch(Batch& batch);
  [[nodiscard]] bool Cancelled(const Batch& batch) const { return batch.number <= cancelUpTo_; }
  // Runs `task` on the loop's thread unless the program has shut the batches
  // of that generation down since.
  void Post(std::uint64_t generation, std::function<void()> task);

  CopyBackend backend_;
  CopyObserver observer_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Batch> waiting_;
  std::atomic<std::uint64_t> cancelUpTo_{0};  // batches numbered up to this one are cancelled
  std::uint64_t queued_ = 0;                  // number of the last batch queued
  bool stopping_ = false;
  std::thread thread_;

  // Loop thread only.
  std::size_t unfinished_ = 0;
  std::uint64_t generation_ = 0;  // completions of an earlier generation are dropped
};

}  // namespace os
