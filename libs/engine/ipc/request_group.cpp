#include "engine/ipc/request_group.h"

namespace engine::ipc {

void RequestGroup::run(std::move_only_function<void(std::stop_token)> body) {
  {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  pool_.run([this, body = std::move(body)]() mutable {
    body(stop_.get_token());
    body = nullptr;
    // Notified under the lock: once join sees zero the group may be gone.
    std::lock_guard lock(mutex_);
    if (--running_ == 0) finished_.notify_all();
  });
}

void RequestGroup::join() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return running_ == 0; });
}

}  // namespace engine::ipc
