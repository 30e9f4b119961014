/*
 * Two ways of putting reply lines on a client's socket: a single non-blocking write for a push,
 * and a loop that writes each queued line whole.
 */
#include "engine/ipc/connection_writer.h"

#include <span>
#include <string>

namespace engine::ipc {
namespace {

bool write_all(platform::UnixStream& stream, std::span<const char> bytes) {
  while (!bytes.empty()) {
    auto wrote = stream.write_some(bytes);
    // A write of zero bytes counts as failure, so the loop cannot spin on a socket that takes
    // nothing.
    if (!wrote || *wrote == 0) return false;
    bytes = bytes.subspan(*wrote);
  }
  return true;
}

}  // namespace

ReplyQueue::WriteNow direct_writer(platform::UnixStream& stream) {
  return [&stream](std::string_view line) -> std::optional<std::size_t> {
    auto wrote = stream.write_now(line);
    if (!wrote) return std::nullopt;
    return *wrote;
  };
}

void run_connection_writer(ReplyQueue& queue, platform::UnixStream& stream) {
  while (auto line = queue.pop()) {
    if (!write_all(stream, *line)) {
      // Discarding stops further lines from piling up for a client that is gone.
      queue.discard();
      return;
    }
  }
}

}  // namespace engine::ipc
