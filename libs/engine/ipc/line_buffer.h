#pragma once

// Splits the bytes a client sends into request lines. A line ends after its
// line feed, or at the end of the stream. A line may hold max_line_bytes,
// line feed included; one byte past that without a line feed is enough to
// know it is too long, so the buffer never holds much more than the limit
// (the caller adds bytes only while it looks for a line).
//
// The buffer holds no more memory than the line being read needs: it grows
// toward the limit, not past it, and lets its storage go once every line in
// it has been taken. What it holds is taken from the budget it is given.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/ipc/byte_budget.h"

namespace engine::ipc {

inline constexpr std::size_t kMaxLineBytes = 4 * 1024 * 1024;
// Before a client has shown the token it may only ping and authenticate,
// requests of a few hundred bytes: a longer line is no request it needs.
inline constexpr std::size_t kMaxLineBytesBeforeAuth = 64 * 1024;

struct Line {
  std::string bytes;  // with its line feed, when it had one
};
struct LineTooLarge {};

class LineBuffer {
 public:
  explicit LineBuffer(std::size_t max_line_bytes = kMaxLineBytes,
                      std::shared_ptr<ByteBudget> budget = nullptr)
      : max_line_bytes_(max_line_bytes), held_(std::move(budget)) {}

  // The limit of the lines from now on, the one being read included.
  void set_max_line_bytes(std::size_t max_line_bytes) { max_line_bytes_ = max_line_bytes; }

  // False, adding nothing, when the budget cannot take the room the bytes
  // need.
  bool append(std::string_view bytes);

  // The next whole line, or LineTooLarge; nullopt while more bytes are
  // needed to tell.
  std::optional<std::variant<Line, LineTooLarge>> next();

  // At the end of the stream: the bytes after the last line feed, as the
  // last line, when there are any.
  std::optional<Line> rest();

  // The memory the buffer holds, and the most it has held.
  std::size_t held_bytes() const { return held_.held(); }
  std::size_t most_held_bytes() const { return held_.most(); }

 private:
  // Drops the lines already taken; the storage goes too when nothing is
  // left, or when it has become far larger than what is left.
  void drop_taken();
  // The line of `length` bytes at the front, taken out.
  Line take(std::size_t length);

  std::size_t max_line_bytes_;
  std::string bytes_;
  std::size_t start_ = 0;    // bytes_[start_, end) are unread
  std::size_t scanned_ = 0;  // no line feed in bytes_[start_, scanned_)
  BudgetShare held_;         // the capacity of bytes_
};

}  // namespace engine::ipc
