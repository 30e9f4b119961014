#include "engine/ipc/line_buffer.h"

#include <algorithm>
#include <utility>

namespace engine::ipc {

bool LineBuffer::append(std::string_view bytes) {
  drop_taken();
  const std::size_t needed = bytes_.size() + bytes.size();
  if (needed > bytes_.capacity()) {
    // Doubled as a string grows, but not past the longest line: what comes
    // after that is read only to learn that the line is too long.
    std::string grown;
    grown.reserve(std::max(needed, std::min(2 * bytes_.capacity(), max_line_bytes_ + 1)));
    if (!held_.hold(held_by(grown))) return false;
    grown.append(bytes_);
    bytes_ = std::move(grown);
  }
  bytes_.append(bytes);
  return true;
}

std::optional<std::variant<Line, LineTooLarge>> LineBuffer::next() {
  const std::size_t feed = bytes_.find('\n', scanned_);
  if (feed == std::string::npos) {
    scanned_ = bytes_.size();
    if (bytes_.size() - start_ > max_line_bytes_) return LineTooLarge{};
    return std::nullopt;
  }
  const std::size_t length = feed + 1 - start_;
  if (length > max_line_bytes_) return LineTooLarge{};
  return take(length);
}

std::optional<Line> LineBuffer::rest() {
  if (start_ == bytes_.size()) return std::nullopt;
  return take(bytes_.size() - start_);
}

Line LineBuffer::take(std::size_t length) {
  Line line;
  if (start_ == 0 && length == bytes_.size()) {
    // The line is all the buffer holds: its storage goes with it, uncopied.
    line.bytes = std::exchange(bytes_, std::string());
  } else {
    line.bytes = bytes_.substr(start_, length);
    start_ += length;
  }
  scanned_ = start_;
  drop_taken();
  held_.hold(held_by(bytes_));
  return line;
}

void LineBuffer::drop_taken() {
  const std::size_t left = bytes_.size() - start_;
  if (start_ == 0 || left > bytes_.capacity() / 2) return;
  // What is left moves to a buffer of its own size (none when nothing is
  // left), so a long line's storage does not outlive it. Swapped, not
  // assigned: a short string assigned keeps the storage it is put in.
  bytes_.substr(start_).swap(bytes_);
  scanned_ -= start_;
  start_ = 0;
  held_.hold(held_by(bytes_));
}

}  // namespace engine::ipc
