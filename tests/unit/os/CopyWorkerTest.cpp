// The copy queue's thread over a scripted copy: the order of the copies, batches
// queued behind one another, failures, stopping, and one completion per batch.
#include "os/CopyWorker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr int kStopped = 125;

// Sources named "fail:N" fail with N; a source named "slow" copies in chunks
// until it is let go or stopped; the rest succeed at once.
class ScriptedCopies {
 public:
  ScriptedCopies()
      : worker_(os::CopyBackend{
            [this](const os::CopyItem& item, const std::function<bool(std::uint64_t)>& progress) {
              return Copy(item, progress);
            },
            [](const std::string& source) -> std::uint64_t { return source.size(); },
            [this](std::function<void()> task) {
              const std::lock_guard lock(mutex_);
              tasks_.push_back(std::move(task));
              changed_.notify_all();
            }}) {
    worker_.SetObserver(
        {nullptr, nullptr, [this](const os::BatchEnd& end) { ends.push_back(end); }});
  }

  os::CopyWorker& Worker() { return worker_; }

  void Queue(const std::string& name, std::vector<std::string> sources) {
    std::vector<os::CopyItem> items;
    for (std::string& source : sources) items.push_back({std::move(source), "to/" + name});
    worker_.Queue(std::move(items), [this, name] { done.push_back(name); });
  }

  // The loop's side: runs what the thread handed back until no batch is left.
  void Finish() {
    while (worker_.Busy()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  void WaitUntilSlowCopyRuns() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return slowRunning_; });
  }
  void LetSlowCopyGo() { letGo_ = true; }

  std::vector<std::string> Copied() {
    const std::lock_guard lock(mutex_);
    return copied_;
  }

  std::vector<std::string> done;
  std::vector<os::BatchEnd> ends;

 private:
  int Copy(const os::CopyItem& item, const std::function<bool(std::uint64_t)>& progress) {
    {
      const std::lock_guard lock(mutex_);
      copied_.push_back(item.source);
      if (item.source == "slow") slowRunning_ = true;
      changed_.notify_all();
    }
    if (item.source.rfind("fail:", 0) == 0) return std::stoi(item.source.substr(5));
    if (item.source != "slow") return 0;
    for (std::uint64_t chunk = 1;; ++chunk) {
      if (!progress(chunk)) return kStopped;
      if (letGo_) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::string> copied_;
  bool slowRunning_ = false;
  std::atomic<bool> letGo_{false};
  os::CopyWorker worker_;  // last: its thread stops before the rest goes
};

struct Failure {
  std::string source;
  int error;
  friend bool operator==(const Failure&, const Failure&) = default;
};

std::vector<Failure> FailuresOf(const os::BatchEnd& end) {
  std::vector<Failure> failures;
  for (const os::CopyFailure& failure : end.failures)
    failures.push_back({failure.source, failure.error});
  return failures;
}

TEST(CopyWorkerTest, CopiesBatchAfterBatchInOrderAndEndsEachOnceWhateverFails) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> batches;
    std::vector<std::string> copied;
    std::vector<std::vector<Failure>> failures;  // per batch
  };
  const Case cases[] = {
      {"one batch", {{"a", "b", "c"}}, {"a", "b", "c"}, {{}}},
      {"an empty batch", {{}}, {}, {{}}},
      {"failures among good ones",
       {{"a", "fail:17", "b", "fail:28"}},
       {"a", "fail:17", "b", "fail:28"},
       {{{"fail:17", 17}, {"fail:28", 28}}}},
      {"batches queued at once run one after another",
       {{"a", "b"}, {"fail:5"}, {}, {"c"}},
       {"a", "b", "fail:5", "c"},
       {{}, {{"fail:5", 5}}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedCopies copies;
    std::vector<std::string> names;
    for (const auto& batch : c.batches) {
      names.push_back("batch" + std::to_string(names.size()));
      copies.Queue(names.back(), batch);
    }
    EXPECT_TRUE(copies.done.empty());  // never before the loop hears of it

    copies.Finish();

    EXPECT_EQ(copies.Copied(), c.copied);
    EXPECT_EQ(copies.done, names);
    ASSERT_EQ(copies.ends.size(), c.failures.size());
    for (std::size_t i = 0; i < c.failures.size(); ++i) {
      EXPECT_EQ(FailuresOf(copies.ends[i]), c.failures[i]) << i;
      EXPECT_FALSE(copies.ends[i].cancelled);
    }
    EXPECT_FALSE(copies.Worker().Busy());
  }
}

TEST(CopyWorkerTest, ADropWhileOneCopiesWaitsBehindIt) {
  ScriptedCopies copies;
  copies.Queue("first", {"a", "slow", "b"});
  copies.WaitUntilSlowCopyRuns();
  copies.Queue("second", {"c"});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_THAT(copies.Copied(), ElementsAre("a", "slow"));

  copies.LetSlowCopyGo();
  copies.Finish();

  EXPECT_THAT(copies.Copied(), ElementsAre("a", "slow", "b", "c"));
  EXPECT_THAT(copies.done, ElementsAre("first", "second"));
}

TEST(CopyWorkerTest, CancelStopsTheCurrentCopyAndLeavesOutTheRestButEveryDropEnds) {
  ScriptedCopies copies;
  copies.Queue("first", {"a", "slow", "b", "fail:3"});
  copies.Queue("second", {"c"});
  copies.WaitUntilSlowCopyRuns();

  copies.Worker().CancelAll();
  copies.Finish();

  EXPECT_THAT(copies.Copied(), ElementsAre("a", "slow"));
  EXPECT_THAT(copies.done, ElementsAre("first", "second"));
  ASSERT_EQ(copies.ends.size(), 2U);
  const int stopped = os::CopyWorker::kCancelled;
  EXPECT_THAT(FailuresOf(copies.ends[0]),
              ElementsAreArray(
                  std::vector<Failure>{{"slow", stopped}, {"b", stopped}, {"fail:3", stopped}}));
  EXPECT_TRUE(copies.ends[0].cancelled);
  EXPECT_THAT(FailuresOf(copies.ends[1]), ElementsAreArray(std::vector<Failure>{{"c", stopped}}));

  // A drop after the cancel copies as usual.
  copies.Queue("third", {"d"});
  copies.Finish();
  EXPECT_THAT(copies.Copied(), ElementsAre("a", "slow", "d"));
  EXPECT_THAT(copies.done, ElementsAre("first", "second", "third"));
  EXPECT_FALSE(copies.ends.back().cancelled);
}

TEST(CopyWorkerTest, ShutdownStopsTheCopiesAndRunsNoCompletion) {
  ScriptedCopies copies;
  copies.Queue("first", {"slow", "a"});
  copies.Queue("second", {"b"});
  copies.WaitUntilSlowCopyRuns();

  copies.Worker().Shutdown();

  EXPECT_FALSE(copies.Worker().Busy());
  EXPECT_THAT(copies.Copied(), ElementsAre("slow"));
  // What the thread handed back before it ended stays unheard.
  copies.Queue("after", {"c"});
  copies.Finish();
  EXPECT_THAT(copies.done, ElementsAre("after"));
  EXPECT_THAT(copies.Copied(), ElementsAre("slow", "c"));
}

// A copy blocked in the kernel (a source on a hung mount) never asks whether to
// go on. Shutdown waits for it only within its bound and leaves it behind; what
// it hands back when it does end is dropped, and a worker started afresh copies
// on meanwhile. Everything the stuck thread touches is shared, so that it may
// outlive this test's locals.
TEST(CopyWorkerTest, ShutdownLeavesACopyStuckInTheKernelBehindWithinItsBound) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stuck = false;
    bool release = false;
    std::deque<std::function<void()>> tasks;
    std::vector<std::string> copied;
  };
  auto shared = std::make_shared<Shared>();
  std::optional<os::CopyWorker> worker(
      std::in_place,
      os::CopyBackend{
          [shared](const os::CopyItem& item, const std::function<bool(std::uint64_t)>&) {
            std::unique_lock lock(shared->mutex);
            shared->copied.push_back(item.source);
            if (item.source == "stuck") {
              shared->stuck = true;
              shared->changed.notify_all();
              shared->changed.wait(lock, [&] { return shared->release; });
            }
            return 0;
          },
          [](const std::string&) -> std::uint64_t { return 1; },
          [shared](std::function<void()> task) {
            const std::lock_guard lock(shared->mutex);
            shared->tasks.push_back(std::move(task));
            shared->changed.notify_all();
          }});
  std::vector<std::string> done;
  worker->Queue({{"stuck", "to/stuck"}}, [&] { done.push_back("stuck"); });
  {
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] { return shared->stuck; });
  }
  worker->CancelAll();
  const auto began = std::chrono::steady_clock::now();
  worker->Shutdown(std::chrono::milliseconds(200));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
  EXPECT_FALSE(worker->Busy());

  worker->Queue({{"after", "to/after"}}, [&] { done.push_back("after"); });
  {
    const std::lock_guard lock(shared->mutex);
    shared->release = true;  // the mount answers again, late
    shared->changed.notify_all();
  }
  while (worker->Busy()) {
    std::function<void()> task;
    {
      std::unique_lock lock(shared->mutex);
      shared->changed.wait(lock, [&] { return !shared->tasks.empty(); });
      task = std::move(shared->tasks.front());
      shared->tasks.pop_front();
    }
    task();
  }
  EXPECT_THAT(done, ElementsAre("after"));
  // The thread left behind ends on its own now; wait for it to have dropped
  // what it held, or the leak check at exit may find it half-way through.
  // What it hands back on its way out holds it, and would hold it for ever in
  // the queue here (the leak check at exit finds that): it is dropped unrun.
  worker.reset();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (shared.use_count() > 1 && std::chrono::steady_clock::now() < deadline) {
    std::deque<std::function<void()>> late;
    {
      const std::lock_guard lock(shared->mutex);
      late.swap(shared->tasks);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(shared.use_count(), 1) << "the thread left behind did not end";
}

}  // namespace
