#include "engine/ipc/reply_queue.h"

namespace engine::ipc {

bool ReplyQueue::push(std::string text) {
  text.push_back('\n');
  std::unique_lock lock(mutex_);
  if (discarded_) return false;
  if (write_now_ && !writer_busy_ && !direct_busy_ && texts_.empty())
    return write_directly(lock, text);
  texts_.push_back(std::move(text));
  lock.unlock();
  ready_.notify_one();
  return true;
}

// Lines stay in order: this runs only when nothing is queued, and while it
// writes, `direct_busy_` sends every other push to the queue and holds the
// writer back.
bool ReplyQueue::write_directly(std::unique_lock<std::mutex>& lock, std::string& line) {
  direct_busy_ = true;
  lock.unlock();
  const auto wrote = write_now_(line);
  lock.lock();
  direct_busy_ = false;
  if (!wrote) {
    discard_locked();
  } else if (*wrote < line.size()) {
    texts_.push_front(line.substr(*wrote));
  }
  lock.unlock();
  ready_.notify_all();
  return wrote.has_value();
}

std::optional<std::string> ReplyQueue::pop() {
  std::unique_lock lock(mutex_);
  writer_busy_ = false;  // the writer's previous line is out
  // A direct write under way may yet leave a rest to send.
  ready_.wait(lock, [&] { return discarded_ || (!direct_busy_ && (!texts_.empty() || closed_)); });
  if (discarded_ || texts_.empty()) return std::nullopt;
  std::string text = std::move(texts_.front());
  texts_.pop_front();
  writer_busy_ = true;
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
    discard_locked();
  }
  ready_.notify_all();
}

void ReplyQueue::discard_locked() {
  discarded_ = true;
  texts_.clear();
}

}  // namespace engine::ipc
