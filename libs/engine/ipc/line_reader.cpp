#include "engine/ipc/line_reader.h"

#include <algorithm>
#include <cstring>

namespace engine::ipc {

std::variant<Line, LineTooLarge, EndOfStream> LineReader::next() {
  std::string line;
  while (true) {
    if (start_ == end_) {
      auto got = stream_.read(buffer_);
      if (!got) return EndOfStream{};  // a read error drops a part-read line too
      if (*got == 0) {
        if (line.empty()) return EndOfStream{};
        return Line{std::move(line)};
      }
      start_ = 0;
      end_ = *got;
    }
    // One byte past the limit is enough to know the line is too long.
    const std::size_t room = kMaxLineBytes + 1 - line.size();
    const std::size_t available = std::min(end_ - start_, room);
    const char* from = buffer_.data() + start_;
    const auto* feed = static_cast<const char*>(std::memchr(from, '\n', available));
    const std::size_t taken = feed ? static_cast<std::size_t>(feed - from) + 1 : available;
    line.append(from, taken);
    start_ += taken;
    if (line.size() > kMaxLineBytes) return LineTooLarge{};
    if (feed) return Line{std::move(line)};
  }
}

}  // namespace engine::ipc
