#pragma once

// One bridge client as the server's loop sees it: the bytes read and not
// yet answered, and where the connection stands. The loop alone uses it;
// what the client's requests share lives in its BridgeConnection.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "engine/ipc/bridge_connection.h"
#include "engine/ipc/line_buffer.h"
#include "engine/ipc/request.h"

namespace engine::ipc {

// What the client sent next, as far as the loop must know.
struct BadLine {  // no request: a -32700 reply, and reading goes on
  std::string message;
};
struct OverLongLine {};  // a -32600 reply, and reading ends
struct NothingYet {};    // the socket has nothing more for now
struct InputEnded {};    // the end of the stream, a read error, or bytes that are not UTF-8
struct OverBudget {};    // the shared budget cannot take the line being read: let go
using Input = std::variant<Request, BadLine, OverLongLine, NothingYet, InputEnded, OverBudget>;

class ClientConnection {
 public:
  using Clock = std::chrono::steady_clock;

  // The request line being read takes its memory from `budget`.
  ClientConnection(std::uint64_t id, std::shared_ptr<BridgeConnection> shared,
                   Clock::time_point now, std::shared_ptr<ByteBudget> budget)
      : id_(id),
        shared_(std::move(shared)),
        connected_at_(now),
        lines_(kMaxLineBytesBeforeAuth, std::move(budget)),
        stalled_since_(now) {}

  std::uint64_t id() const { return id_; }
  BridgeConnection& shared() const { return *shared_; }
  const std::shared_ptr<BridgeConnection>& shared_ptr() const { return shared_; }
  Clock::time_point connected_at() const { return connected_at_; }

  // Reads from the socket only as far as the next input needs, so what a
  // client sends ahead waits in its socket, not here. Blank lines, and the
  // white space around a line (a CR LF's CR too), are no input. Lines are
  // held to kMaxLineBytesBeforeAuth until the client has authenticated.
  Input next_input();

  // The most memory its request lines have held at once, and its replies.
  std::size_t most_held_bytes() const {
    return lines_.most_held_bytes() + shared_->replies().most_held_bytes();
  }

  // The socket may have more to read: an event said so.
  void mark_readable() { readable_ = true; }

  bool reading() const { return reading_; }
  void end_reading() { reading_ = false; }

  // How long the client has read none of its replies while they were over
  // `bound` bytes (or an event was dropped for that bound); zero while it
  // reads or they are under it.
  Clock::duration stalled_for(std::size_t bound, Clock::time_point now);

 private:
  // The input of one line; nullopt for a blank one.
  static std::optional<Input> read_line(const std::string& bytes);

  const std::uint64_t id_;
  const std::shared_ptr<BridgeConnection> shared_;
  const Clock::time_point connected_at_;
  LineBuffer lines_;
  bool readable_ = true;
  bool at_end_ = false;  // the stream has ended: what lines_ holds is all
  bool reading_ = true;
  std::uint64_t written_seen_ = 0;
  Clock::time_point stalled_since_;
};

}  // namespace engine::ipc
