#pragma once

// Splits a client's byte stream into request lines. A line ends after its
// line feed, or at the end of the stream. A line may hold kMaxLineBytes,
// line feed included; reading stops one byte past that, so a client cannot
// make the reader hold more.
#include <array>
#include <cstddef>
#include <string>
#include <variant>

#include "platform/unix_stream.h"

namespace engine::ipc {

inline constexpr std::size_t kMaxLineBytes = 4 * 1024 * 1024;

struct Line {
  std::string bytes;  // with its line feed, when it had one
};
struct LineTooLarge {};
struct EndOfStream {};  // the client closed its end, or reading failed

class LineReader {
 public:
  explicit LineReader(platform::UnixStream& stream) : stream_(stream) {}

  // The next line; at the end of the stream the bytes after the last line
  // feed form a last line.
  std::variant<Line, LineTooLarge, EndOfStream> next();

 private:
  platform::UnixStream& stream_;
  std::array<char, 8 * 1024> buffer_;
  std::size_t start_ = 0;  // unread bytes are buffer_[start_, end_)
  std::size_t end_ = 0;
};

}  // namespace engine::ipc
