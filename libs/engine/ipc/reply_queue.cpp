#include "engine/ipc/reply_queue.h"

namespace engine::ipc {
namespace {

// `text` and a line feed in a buffer that fits them.
std::string line_of(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  return line;
}

// Appending the feed to a buffer that is full would double the buffer; a
// reply can be tens of megabytes, held for as long as its client reads.
std::string with_line_feed(std::string text) {
  if (text.size() == text.capacity()) return line_of(text);
  text.push_back('\n');
  return text;
}

}  // namespace

ReplyQueue::Pushed ReplyQueue::push_within(std::string_view text, std::size_t bound) {
  std::string line = line_of(text);
  std::lock_guard lock(mutex_);
  if (!open_) return Pushed::Closed;
  const std::size_t held = held_.held() + held_by(line);
  if (held > bound || !held_.hold(held, Need::Unasked)) {
    dropped_for_bound_ = true;
    return Pushed::OverBound;
  }
  enqueue(std::move(line));
  return open_ ? Pushed::Queued : Pushed::Closed;
}

bool ReplyQueue::push(std::string text) {
  std::string line = with_line_feed(std::move(text));
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  if (!held_.hold(held_.held() + held_by(line))) {
    over_budget_ = true;
    fail();
    return false;
  }
  enqueue(std::move(line));
  return open_;
}

void ReplyQueue::enqueue(std::string line) {
  queued_bytes_ += line.size();
  texts_.push_back(std::move(line));
  // Something already queued waits for the socket: the loop writes it and
  // this text after it.
  if (texts_.size() == 1) write_queued();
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
    held_.hold(held_.held() - held_by(texts_.front()));
    texts_.pop_front();
    front_written_ = 0;
  }
}

void ReplyQueue::fail() {
  open_ = false;
  texts_.clear();
  front_written_ = 0;
  queued_bytes_ = 0;
  held_.hold(0);
}

std::size_t ReplyQueue::queued_bytes() const {
  std::lock_guard lock(mutex_);
  return queued_bytes_;
}

std::size_t ReplyQueue::held_bytes() const {
  std::lock_guard lock(mutex_);
  return held_.held();
}

std::size_t ReplyQueue::most_held_bytes() const {
  std::lock_guard lock(mutex_);
  return held_.most();
}

bool ReplyQueue::over(std::size_t bound) const {
  std::lock_guard lock(mutex_);
  return held_.held() > bound || dropped_for_bound_;
}

std::uint64_t ReplyQueue::written_bytes() const {
  std::lock_guard lock(mutex_);
  return written_bytes_;
}

bool ReplyQueue::open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

bool ReplyQueue::over_budget() const {
  std::lock_guard lock(mutex_);
  return over_budget_;
}

void ReplyQueue::close(std::move_only_function<void()> then) {
  std::lock_guard lock(mutex_);
  fail();
  if (then) then();
}

}  // namespace engine::ipc
