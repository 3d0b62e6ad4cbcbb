/*
 * Copies batches of files one after another on a background thread and reports back on the loop's
 * thread. Queue() numbers a batch and wakes the thread; Run() takes batches in order, and
 * CopyBatch() works through one, handing its reports to Post(). The mutex guards the queue and the
 * stop flags, while the observer and the unfinished count belong to the loop's thread and go
 * without it. Shutdown() cancels what is queued, waits a bounded time and leaves a fresh state for
 * later batches.
 */
#include "os/CopyWorker.h"

#include <utility>

namespace os {

// Shared by the worker, its thread and each posted task, so a thread that outlives Shutdown()
// still has its data.
struct CopyWorker::State : std::enable_shared_from_this<State> {
  struct Batch {
    std::uint64_t number = 0;
    std::vector<CopyItem> items;
    std::function<void()> done;
  };

  State(CopyBackend backend, CopyObserver observer)
      : backend(std::move(backend)), observer(std::move(observer)) {}

  void Run();
  void CopyBatch(Batch& batch);
  // Numbers start at 1, so 0 cancels nothing. With cancelUpTo at 3, batches 1 to 3 are cancelled
  // and a batch 4 queued later still runs.
  [[nodiscard]] bool Cancelled(const Batch& batch) const { return batch.number <= cancelUpTo; }
  // Runs `task` on the loop's thread unless the program has shut this state down since.
  void Post(std::function<void()> task);

  const CopyBackend backend;
  CopyObserver observer;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Batch> waiting;
  std::atomic<std::uint64_t> cancelUpTo{0};  // batches numbered up to this one are cancelled
  std::uint64_t queued = 0;                  // number of the last batch queued
  bool stopping = false;
  bool exited = false;  // the thread has left Run
  std::condition_variable exitedChanged;

  // Loop thread only.
  std::size_t unfinished = 0;
  bool shut = false;  // completions posted from now on are dropped
};

CopyWorker::CopyWorker(CopyBackend backend)
    : state_(std::make_shared<State>(std::move(backend), CopyObserver{})) {}

CopyWorker::~CopyWorker() { Shutdown(); }

void CopyWorker::SetObserver(CopyObserver observer) { state_->observer = std::move(observer); }

void CopyWorker::Queue(std::vector<CopyItem> items, std::function<void()> done) {
  ++state_->unfinished;
  const std::lock_guard lock(state_->mutex);
  state_->waiting.push_back(State::Batch{++state_->queued, std::move(items), std::move(done)});
  // The thread starts with the first batch and holds the state, not the worker.
  if (!thread_.joinable()) thread_ = std::thread([state = state_] { state->Run(); });
  state_->wake.notify_one();
}

void CopyWorker::CancelAll() {
  const std::lock_guard lock(state_->mutex);
  state_->cancelUpTo = state_->queued;
}

bool CopyWorker::Busy() const { return state_->unfinished > 0; }

void CopyWorker::Shutdown(std::chrono::milliseconds bound) {
  const std::shared_ptr<State> old = state_;
  // Posted tasks do nothing from here on, so a late completion cannot take the reset count below
  // zero.
  old->shut = true;
  old->unfinished = 0;
  bool exited = true;
  {
    std::unique_lock lock(old->mutex);
    old->cancelUpTo = old->queued;
    old->stopping = true;
    old->wake.notify_one();
    if (thread_.joinable())
      exited = old->exitedChanged.wait_for(lock, bound, [&] { return old->exited; });
  }
  if (thread_.joinable()) {
    if (exited) {
      thread_.join();
    } else {
      thread_.detach();  // it holds `old`, and ends on its own or with the process
    }
  }
  // The old state stays cancelled and stopping for a thread that may still use it; the new one
  // keeps its backend and observer.
  state_ = std::make_shared<State>(old->backend, old->observer);
}

void CopyWorker::State::Post(std::function<void()> task) {
  backend.post([self = shared_from_this(), task = std::move(task)] {
    if (!self->shut) task();
  });
}

void CopyWorker::State::Run() {
  for (;;) {
    Batch batch;
    {
      std::unique_lock lock(mutex);
      // Stopping still lets the batches queued before go through, cancelled, so
      // that each ends; their completions are dropped once shut down.
      wake.wait(lock, [this] { return stopping || !waiting.empty(); });
      // The wait ends on an empty queue only when stopping, so nothing is left to drain here.
      if (waiting.empty()) {
        exited = true;
        exitedChanged.notify_all();
        return;
      }
      batch = std::move(waiting.front());
      waiting.pop_front();
    }
    CopyBatch(batch);
  }
}

void CopyWorker::State::CopyBatch(Batch& batch) {
  CopyStatus status;
  status.filesTotal = batch.items.size();
  {
    const std::lock_guard lock(mutex);
    status.batchesWaiting = waiting.size();
  }
  std::vector<std::uint64_t> sizes(batch.items.size(), 0);
  if (!Cancelled(batch)) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      sizes[i] = backend.sizeOf(batch.items[i].source);
      status.bytesTotal += sizes[i];
    }
  }
  Post([this, status] {
    if (observer.started) observer.started(status);
  });

  BatchEnd end;
  auto lastReport = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < batch.items.size(); ++i) {
    const CopyItem& item = batch.items[i];
    if (Cancelled(batch)) {
      end.cancelled = true;
      end.failures.push_back({item.source, kCancelled});
      continue;
    }
    status.current = item.source;
    const std::uint64_t bytesBefore = status.bytesDone;
    // Cancelling is looked at on each call, ahead of the interval check, so a stop need not wait
    // for the next report. The interval runs across files: several small ones may pass without
    // one.
    const auto progress = [&](std::uint64_t copied) {
      if (Cancelled(batch)) return false;
      const auto now = std::chrono::steady_clock::now();
      if (now - lastReport >= kProgressInterval) {
        lastReport = now;
        CopyStatus shown = status;
        shown.bytesDone = bytesBefore + copied;
        Post([this, shown] {
          if (observer.progress) observer.progress(shown);
        });
      }
      return true;
    };
    const int error = backend.copy(item, progress);
    if (error != 0) {
      // A copy stopped half-way leaves nothing, whatever it answered.
      const bool stopped = Cancelled(batch);
      end.cancelled = end.cancelled || stopped;
      end.failures.push_back({item.source, stopped ? kCancelled : error});
    }
    ++status.filesDone;
    // Takes the size measured beforehand, even for a failed file: with sizes 2 and 4, bytesDone
    // goes 0, 2, 6 whatever the copies reported.
    status.bytesDone = bytesBefore + sizes[i];
  }
  // The count drops before the callbacks, so Busy() is already false inside them after the last
  // batch.
  Post([this, end = std::move(end), done = std::move(batch.done)] {
    --unfinished;
    if (observer.ended) observer.ended(end);
    if (done) done();
  });
}

}  // namespace os
