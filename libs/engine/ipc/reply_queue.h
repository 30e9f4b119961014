#pragma once

// The outgoing lines of one bridge connection: many threads push (request
// workers, the event forwarder, the reader), the writer alone pops. A push
// never waits; the queue has no bound, so a client that reads slowly costs
// memory rather than slowing anyone down. With a direct writer, a push that
// finds nothing queued and nobody writing writes its line itself, as far as
// the socket takes it at once, and leaves only the rest to the writer: most
// replies then need no hand-off to another thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace engine::ipc {

class ReplyQueue {
 public:
  // Writes what the stream takes without waiting: the bytes taken (perhaps
  // none), or nullopt once the stream has failed.
  using WriteNow = std::move_only_function<std::optional<std::size_t>(std::string_view)>;

  ReplyQueue() = default;
  explicit ReplyQueue(WriteNow write_now) : write_now_(std::move(write_now)) {}

  // Queues `text` followed by a line feed, or writes it at once (above).
  // False when the text was dropped: the writer has ended.
  bool push(std::string text);

  // The next line, line feed included, waiting for one and for a direct
  // write to end; nullopt once the queue is closed and drained, or
  // discarded. The line is being written until the next pop.
  std::optional<std::string> pop();

  // No more texts will come: the writer writes what is queued, then ends.
  void close();

  // The writer has failed: everything queued, and everything pushed later,
  // is dropped.
  void discard();

 private:
  bool write_directly(std::unique_lock<std::mutex>& lock, std::string& line);
  void discard_locked();

  WriteNow write_now_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> texts_;
  bool writer_busy_ = false;  // the writer is sending the line it popped last
  bool direct_busy_ = false;  // a push is sending its line itself
  bool closed_ = false;
  bool discarded_ = false;
};

}  // namespace engine::ipc
