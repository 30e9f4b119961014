#include "engine/ipc/reply_queue.h"

namespace engine::ipc {

bool ReplyQueue::push(std::string text) {
  {
    std::lock_guard lock(mutex_);
    if (discarded_) return false;
    texts_.push_back(std::move(text));
  }
  ready_.notify_one();
  return true;
}

std::optional<std::string> ReplyQueue::pop() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] { return !texts_.empty() || closed_ || discarded_; });
  if (discarded_ || texts_.empty()) return std::nullopt;
  std::string text = std::move(texts_.front());
  texts_.pop_front();
  return text;
}

void ReplyQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

void ReplyQueue::discard() {
  {
    std::lock_guard lock(mutex_);
    discarded_ = true;
    texts_.clear();
  }
  ready_.notify_all();
}

}  // namespace engine::ipc
