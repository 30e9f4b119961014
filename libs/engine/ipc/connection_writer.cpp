#include "engine/ipc/connection_writer.h"

#include <span>
#include <string>

namespace engine::ipc {
namespace {

bool write_all(platform::UnixStream& stream, std::span<const char> bytes) {
  while (!bytes.empty()) {
    auto wrote = stream.write_some(bytes);
    if (!wrote || *wrote == 0) return false;
    bytes = bytes.subspan(*wrote);
  }
  return true;
}

}  // namespace

void run_connection_writer(ReplyQueue& queue, platform::UnixStream& stream) {
  while (auto text = queue.pop()) {
    // The line feed goes out with its message, never on its own.
    text->push_back('\n');
    if (!write_all(stream, *text)) {
      queue.discard();
      return;
    }
  }
}

}  // namespace engine::ipc
