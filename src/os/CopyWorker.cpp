#include "os/CopyWorker.h"

#include <utility>

namespace os {

CopyWorker::CopyWorker(CopyBackend backend) : backend_(std::move(backend)) {}

CopyWorker::~CopyWorker() { Shutdown(); }

void CopyWorker::SetObserver(CopyObserver observer) { observer_ = std::move(observer); }

void CopyWorker::Queue(std::vector<CopyItem> items, std::function<void()> done) {
  ++unfinished_;
  const std::lock_guard lock(mutex_);
  waiting_.push_back(Batch{++queued_, generation_, std::move(items), std::move(done)});
  if (!thread_.joinable()) {
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void CopyWorker::CancelAll() {
  const std::lock_guard lock(mutex_);
  cancelUpTo_ = queued_;
}

bool CopyWorker::Busy() const { return unfinished_ > 0; }

void CopyWorker::Shutdown() {
  ++generation_;
  unfinished_ = 0;
  {
    const std::lock_guard lock(mutex_);
    cancelUpTo_ = queued_;
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void CopyWorker::Post(std::uint64_t generation, std::function<void()> task) {
  backend_.post([this, generation, task = std::move(task)] {
    if (generation == generation_) task();
  });
}

void CopyWorker::Run() {
  for (;;) {
    Batch batch;
    {
      std::unique_lock lock(mutex_);
      // Stopping still lets the batches queued before go through, cancelled, so
      // that each ends; their completions are dropped by generation.
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      batch = std::move(waiting_.front());
      waiting_.pop_front();
    }
    CopyBatch(batch);
  }
}

void CopyWorker::CopyBatch(Batch& batch) {
  CopyStatus status;
  status.filesTotal = batch.items.size();
  {
    const std::lock_guard lock(mutex_);
    status.batchesWaiting = waiting_.size();
  }
  std::vector<std::uint64_t> sizes(batch.items.size(), 0);
  if (!Cancelled(batch)) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      sizes[i] = backend_.sizeOf(batch.items[i].source);
      status.bytesTotal += sizes[i];
    }
  }
  Post(batch.generation, [this, status] {
    if (observer_.started) observer_.started(status);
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
    const auto progress = [&](std::uint64_t copied) {
      if (Cancelled(batch)) return false;
      const auto now = std::chrono::steady_clock::now();
      if (now - lastReport >= kProgressInterval) {
        lastReport = now;
        CopyStatus shown = status;
        shown.bytesDone = bytesBefore + copied;
        Post(batch.generation, [this, shown] {
          if (observer_.progress) observer_.progress(shown);
        });
      }
      return true;
    };
    const int error = backend_.copy(item, progress);
    if (error != 0) {
      // A copy stopped half-way leaves nothing, whatever it answered.
      const bool stopped = Cancelled(batch);
      end.cancelled = end.cancelled || stopped;
      end.failures.push_back({item.source, stopped ? kCancelled : error});
    }
    ++status.filesDone;
    status.bytesDone = bytesBefore + sizes[i];
  }
  Post(batch.generation, [this, end = std::move(end), done = std::move(batch.done)] {
    --unfinished_;
    if (observer_.ended) observer_.ended(end);
    if (done) done();
  });
}

}  // namespace os
