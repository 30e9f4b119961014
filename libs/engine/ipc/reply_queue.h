#pragma once

// The outgoing lines of one bridge connection: many threads push (request
// threads, the event forwarder, the reader), the writer alone pops. A push
// never waits; the queue has no bound, so a client that reads slowly costs
// memory rather than slowing anyone down.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace engine::ipc {

class ReplyQueue {
 public:
  // False when the text was dropped: the writer has ended.
  bool push(std::string text);

  // The next text, waiting for one; nullopt once the queue is closed and
  // drained, or discarded.
  std::optional<std::string> pop();

  // No more texts will come: the writer writes what is queued, then ends.
  void close();

  // The writer has failed: everything queued, and everything pushed later,
  // is dropped.
  void discard();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> texts_;
  bool closed_ = false;
  bool discarded_ = false;
};

}  // namespace engine::ipc
