#pragma once

// The outgoing lines of one bridge connection. Many threads push (request
// workers, the idle waits, the event fan-out, the connection's loop); a
// push that finds nothing queued writes its line at once, as far as the
// socket takes it without waiting, and queues the rest, and the
// connection's loop writes what is queued whenever the socket can take
// more (flush). Writes happen under the queue's lock, so lines never
// interleave and leave in the order they were queued. Nothing here waits:
// a client that reads slowly makes the queue grow, and the loop decides
// what to do about it (queued_bytes, written_bytes).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace engine::ipc {

class ReplyQueue {
 public:
  // Writes what the socket takes at once: the bytes taken (perhaps none),
  // or nullopt once the socket has failed.
  using WriteNow = std::move_only_function<std::optional<std::size_t>(std::string_view)>;

  explicit ReplyQueue(WriteNow write_now) : write_now_(std::move(write_now)) {}

  // Queues `text` and a line feed, writing at once what the socket takes.
  // False when the text was dropped: the queue is closed, or a write failed.
  bool push(std::string text);

  enum class Pushed { Queued, OverBound, Closed };
  // As push, for what the client did not ask for (event notifications):
  // when the bytes queued would pass `bound`, the text is dropped instead
  // and the queue counts as over its bound (over) until the client reads
  // again.
  Pushed push_within(std::string text, std::size_t bound);

  // Writes queued lines until the socket takes no more; false once the
  // queue is closed (a write failed now or earlier).
  bool flush();

  // Bytes queued and not yet written.
  std::size_t queued_bytes() const;
  // More than `bound` bytes queued, or a text dropped for the bound since
  // the socket last took anything.
  bool over(std::size_t bound) const;
  // Bytes written since the start.
  std::uint64_t written_bytes() const;
  // False once closed, or once a write has failed.
  bool open() const;

  // Drops what is queued and every later push. `then` runs under the lock,
  // so no write can follow it (the owner closes the socket there).
  void close(std::move_only_function<void()> then = nullptr);

 private:
  // Writes from the front until the socket takes no more.
  void write_queued();
  void fail();

  WriteNow write_now_;
  mutable std::mutex mutex_;
  std::deque<std::string> texts_;
  std::size_t front_written_ = 0;  // bytes of texts_.front() already sent
  std::size_t queued_bytes_ = 0;
  std::uint64_t written_bytes_ = 0;
  bool dropped_for_bound_ = false;
  bool open_ = true;
};

}  // namespace engine::ipc
