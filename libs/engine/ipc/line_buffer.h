#pragma once

// Splits the bytes a client sends into request lines. A line ends after its
// line feed, or at the end of the stream. A line may hold kMaxLineBytes,
// line feed included; one byte past that without a line feed is enough to
// know it is too long, so the buffer never holds much more than the limit
// (the caller adds bytes only while it looks for a line).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine::ipc {

inline constexpr std::size_t kMaxLineBytes = 4 * 1024 * 1024;

struct Line {
  std::string bytes;  // with its line feed, when it had one
};
struct LineTooLarge {};

class LineBuffer {
 public:
  void append(std::string_view bytes);

  // The next whole line, or LineTooLarge; nullopt while more bytes are
  // needed to tell.
  std::optional<std::variant<Line, LineTooLarge>> next();

  // At the end of the stream: the bytes after the last line feed, as the
  // last line, when there are any.
  std::optional<Line> rest();

 private:
  std::string bytes_;
  std::size_t start_ = 0;    // bytes_[start_, end) are unread
  std::size_t scanned_ = 0;  // no line feed in bytes_[start_, scanned_)
};

}  // namespace engine::ipc
