#pragma once

// The writer of a bridge connection. Every reply and notification goes
// through the connection's queue, written by a push at once or by this
// loop, one line at a time, so lines never interleave on the socket and
// leave in the order they were queued.
#include "engine/ipc/reply_queue.h"
#include "platform/unix_stream.h"

namespace engine::ipc {

// What a push may write at once on `stream` (ReplyQueue's direct writes).
ReplyQueue::WriteNow direct_writer(platform::UnixStream& stream);

// Writes each queued line, in as many partial writes as the socket needs,
// until the queue is closed and drained. A failed write (the client has
// gone) ends it silently and discards the queue, so later texts are
// dropped.
void run_connection_writer(ReplyQueue& queue, platform::UnixStream& stream);

}  // namespace engine::ipc
