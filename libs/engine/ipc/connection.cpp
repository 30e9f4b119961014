/*
 * Turns a client's socket bytes into the inputs the server loop acts on. next_input takes whole
 * lines from the LineBuffer and reads one socket chunk only when no line is ready. read_line
 * checks, trims and parses each line. stalled_for tracks how long replies have sat over a bound
 * with no bytes written.
 */
#include "engine/ipc/connection.h"

#include <array>

#include "quor-core/text/utf8.h"

namespace engine::ipc {

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
}  // namespace

Input ClientConnection::next_input() {
  while (true) {
    // Set on every pass, so once the client authenticates, the line being read is already held to
    // the larger limit.
    lines_.set_max_line_bytes(shared_->authenticated() ? kMaxLineBytes : kMaxLineBytesBeforeAuth);
    if (auto next = lines_.next()) {
      if (std::holds_alternative<LineTooLarge>(*next)) return OverLongLine{};
      if (auto input = read_line(std::get<Line>(*next).bytes)) return *std::move(input);
      // A blank line gives no input, so the loop looks for the next one.
      continue;
    }
    if (at_end_) {
      auto last = lines_.rest();
      if (!last) return InputEnded{};
      if (auto input = read_line(last->bytes)) return *std::move(input);
      continue;
    }
    // Cleared when a read found nothing; only mark_readable lets the loop read again.
    if (!readable_) return NothingYet{};
    std::array<char, kReadChunk> chunk;
    auto got = shared_->socket().read_now(chunk);
    if (!got) return InputEnded{};  // a read error drops a part-read line too
    // An empty count means nothing to read now, not the end of the stream.
    if (!*got) {
      readable_ = false;
      return NothingYet{};
    }
    if (**got == 0) {
      at_end_ = true;
      // Loops back so that rest() hands over a last line with no line feed.
      continue;
    }
    if (!lines_.append(std::string_view(chunk.data(), **got))) return OverBudget{};
  }
}

std::optional<Input> ClientConnection::read_line(const std::string& bytes) {
  // Bytes that are not UTF-8 end the input instead of giving a BadLine.
  if (!quor_core::utf8::is_valid(bytes)) return InputEnded{};
  const std::string_view text = quor_core::utf8::trim_white_space(bytes);
  if (text.empty()) return std::nullopt;
  auto request = read_request(text);
  if (!request) return BadLine{request.error().message()};
  return *std::move(request);
}

ClientConnection::Clock::duration ClientConnection::stalled_for(std::size_t bound,
                                                                Clock::time_point now) {
  const std::uint64_t written = shared_->replies().written_bytes();
  // Restarts the clock whenever the writer has written since the last call, or the queue is under
  // the bound. For example, with a bound of 1000 and the queue staying at 1500 while written is
  // unchanged from t=0 to t=5s, it returns 5s.
  if (written != written_seen_ || !shared_->replies().over(bound)) {
    written_seen_ = written;
    stalled_since_ = now;
  }
  return now - stalled_since_;
}

}  // namespace engine::ipc
