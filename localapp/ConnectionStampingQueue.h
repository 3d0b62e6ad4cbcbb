#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <utility>

#include "BeaconLog.h"

namespace ostrel::localapp {

// Stamps the first accepted connection: the server hands each accepted socket to its task
// queue, which is as close to accept() as the library lets us get.
class ConnectionStampingQueue : public httplib::TaskQueue {
 public:
  ConnectionStampingQueue(std::unique_ptr<httplib::TaskQueue> inner, BeaconLog& beacons)
      : inner_(std::move(inner)), beacons_(beacons) {}

  void enqueue(std::function<void()> task) override {
    if (!stamped_) {
      stamped_ = true;
      beacons_.RecordOnce(kFirstRequestBeaconName);
    }
    inner_->enqueue(std::move(task));
  }
  void shutdown() override { inner_->shutdown(); }
  void on_idle() override { inner_->on_idle(); }

 private:
  std::unique_ptr<httplib::TaskQueue> inner_;
  BeaconLog& beacons_;
  bool stamped_ = false;  // only the accepting thread enqueues
};
}  // namespace ostrel::localapp
