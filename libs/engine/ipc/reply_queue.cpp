#include "engine/ipc/reply_queue.h"

namespace engine::ipc {

bool ReplyQueue::push(std::string text) {
  text.push_back('\n');
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  queued_bytes_ += text.size();
  texts_.push_back(std::move(text));
  // Something already queued waits for the socket: the loop writes it and
  // this text after it.
  if (texts_.size() == 1) write_queued();
  return open_;
}

ReplyQueue::Pushed ReplyQueue::push_within(std::string text, std::size_t bound) {
  text.push_back('\n');
  std::lock_guard lock(mutex_);
  if (!open_) return Pushed::Closed;
  if (queued_bytes_ + text.size() > bound) {
    dropped_for_bound_ = true;
    return Pushed::OverBound;
  }
  queued_bytes_ += text.size();
  texts_.push_back(std::move(text));
  if (texts_.size() == 1) write_queued();
  return open_ ? Pushed::Queued : Pushed::Closed;
}

bool ReplyQueue::flush() {
  std::lock_guard lock(mutex_);
  if (open_) write_queued();
  return open_;
}

void ReplyQueue::write_queued() {
  while (!texts_.empty()) {
    const std::string_view rest = std::string_view(texts_.front()).substr(front_written_);
    const std::optional<std::size_t> wrote = write_now_(rest);
    if (!wrote) return fail();
    front_written_ += *wrote;
    queued_bytes_ -= *wrote;
    written_bytes_ += *wrote;
    if (*wrote > 0) dropped_for_bound_ = false;
    if (*wrote < rest.size()) return;  // the socket is full
    texts_.pop_front();
    front_written_ = 0;
  }
}

void ReplyQueue::fail() {
  open_ = false;
  texts_.clear();
  front_written_ = 0;
  queued_bytes_ = 0;
}

std::size_t ReplyQueue::queued_bytes() const {
  std::lock_guard lock(mutex_);
  return queued_bytes_;
}

bool ReplyQueue::over(std::size_t bound) const {
  std::lock_guard lock(mutex_);
  return queued_bytes_ > bound || dropped_for_bound_;
}

std::uint64_t ReplyQueue::written_bytes() const {
  std::lock_guard lock(mutex_);
  return written_bytes_;
}

bool ReplyQueue::open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void ReplyQueue::close(std::move_only_function<void()> then) {
  std::lock_guard lock(mutex_);
  fail();
  if (then) then();
}

}  // namespace engine::ipc
