#include "engine/ipc/line_buffer.h"

namespace engine::ipc {

void LineBuffer::append(std::string_view bytes) {
  // What was read goes before the buffer grows, so it holds one line's
  // worth at most.
  if (start_ > 0 && start_ >= bytes_.size() / 2) {
    bytes_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
  }
  bytes_.append(bytes);
}

std::optional<std::variant<Line, LineTooLarge>> LineBuffer::next() {
  const std::size_t feed = bytes_.find('\n', scanned_);
  if (feed == std::string::npos) {
    scanned_ = bytes_.size();
    if (bytes_.size() - start_ > kMaxLineBytes) return LineTooLarge{};
    return std::nullopt;
  }
  const std::size_t length = feed + 1 - start_;
  if (length > kMaxLineBytes) return LineTooLarge{};
  Line line{bytes_.substr(start_, length)};
  start_ = feed + 1;
  scanned_ = start_;
  return line;
}

std::optional<Line> LineBuffer::rest() {
  if (start_ == bytes_.size()) return std::nullopt;
  Line line{bytes_.substr(start_)};
  start_ = scanned_ = bytes_.size();
  return line;
}

}  // namespace engine::ipc
