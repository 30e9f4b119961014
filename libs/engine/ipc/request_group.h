#pragma once

// The requests of one bridge connection that run on the shared worker pool:
// their common stop, and their count, so that the connection ends only
// once every one of them has queued its reply.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stop_token>

#include "engine/ipc/worker_pool.h"

namespace engine::ipc {

class RequestGroup {
 public:
  explicit RequestGroup(WorkerPool& pool) : pool_(pool) {}
  RequestGroup(const RequestGroup&) = delete;
  RequestGroup& operator=(const RequestGroup&) = delete;
  ~RequestGroup() { join(); }

  // Runs `body` on a worker with the group's stop token.
  void run(std::move_only_function<void(std::stop_token)> body);

  // Asks every request, and any started later, to stop; returns at once.
  void request_stop() { stop_.request_stop(); }

  // Waits until every request has run, without asking them to stop.
  void join();

 private:
  WorkerPool& pool_;
  std::stop_source stop_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::size_t running_ = 0;
};

}  // namespace engine::ipc
