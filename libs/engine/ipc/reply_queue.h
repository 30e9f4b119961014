#pragma once

// The outgoing lines of one bridge connection. Many threads push (request
// workers, the idle waits, the event fan-out, the connection's loop); a
// push that finds nothing queued writes its line at once, as far as the
// socket takes it without waiting, and queues the rest, and the
// connection's loop writes what is queued whenever the socket can take
// more (flush). Writes happen under the queue's lock, so lines never
// interleave and leave in the order they were queued. Nothing here waits:
// a client that reads slowly makes the queue grow, and the loop decides
// what to do about it (held_bytes, written_bytes).
//
// The bounds count what the queued lines hold in memory (their buffers'
// capacity, not their length), and every line queued takes its bytes from
// the budget that all connections share: a reply that does not fit there
// closes the queue, and its connection is let go; an event that does not
// fit is dropped, as one past the connection's own bound is.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ipc/byte_budget.h"

namespace engine::ipc {

class ReplyQueue {
 public:
  // Writes what the socket takes at once: the bytes taken (perhaps none),
  // or nullopt once the socket has failed.
  using WriteNow = std::move_only_function<std::optional<std::size_t>(std::string_view)>;

  // Without a budget the queue is bounded by its owner's checks alone.
  explicit ReplyQueue(WriteNow write_now, std::shared_ptr<ByteBudget> budget = nullptr)
      : write_now_(std::move(write_now)), held_(std::move(budget)) {}

  // Queues `text` and a line feed, writing at once what the socket takes.
  // False when the text was dropped: the queue is closed, a write failed,
  // or the budget could not take the line (which closes the queue).
  bool push(std::string text);

  enum class Pushed { Queued, OverBound, Closed };
  // As push, for what the client did not ask for (event notifications):
  // when the bytes held would pass `bound`, or the budget's part for such
  // lines, the text is dropped instead and the queue counts as over its
  // bound (over) until the client reads again.
  Pushed push_within(std::string_view text, std::size_t bound);

  // Writes queued lines until the socket takes no more; false once the
  // queue is closed (a write failed now or earlier).
  bool flush();

  // Bytes queued and not yet written.
  std::size_t queued_bytes() const;
  // The memory the queued lines hold: their buffers whole, written part
  // included, and the strings that own them.
  std::size_t held_bytes() const;
  // The most they have held at once.
  std::size_t most_held_bytes() const;
  // More than `bound` bytes held, or a text dropped for the bound since
  // the socket last took anything.
  bool over(std::size_t bound) const;
  // Bytes written since the start.
  std::uint64_t written_bytes() const;
  // False once closed, or once a write has failed.
  bool open() const;
  // Closed because the shared budget could not take a line.
  bool over_budget() const;

  // Drops what is queued and every later push. `then` runs under the lock,
  // so no write can follow it (the owner closes the socket there).
  void close(std::move_only_function<void()> then = nullptr);

 private:
  // Queues a line that ends in its line feed, its memory already held,
  // and writes what the socket takes. Under the lock.
  void enqueue(std::string line);
  // Writes from the front until the socket takes no more.
  void write_queued();
  void fail();

  WriteNow write_now_;
  mutable std::mutex mutex_;
  std::deque<std::string> texts_;
  std::size_t front_written_ = 0;  // bytes of texts_.front() already sent
  std::size_t queued_bytes_ = 0;
  BudgetShare held_;  // what texts_ holds, taken from the shared budget
  std::uint64_t written_bytes_ = 0;
  bool dropped_for_bound_ = false;
  bool open_ = true;
  bool over_budget_ = false;
};

}  // namespace engine::ipc
