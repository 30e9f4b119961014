#pragma once

// The one writer of a bridge connection. Every reply and notification goes
// through the connection's queue to this loop, so lines never interleave on
// the socket and leave in the order they were queued.
#include "engine/ipc/reply_queue.h"
#include "platform/unix_stream.h"

namespace engine::ipc {

// Writes each queued text followed by one line feed, in as many partial
// writes as the socket needs, until the queue is closed and drained. A
// failed write (the client has gone) ends it silently and discards the
// queue, so later texts are dropped.
void run_connection_writer(ReplyQueue& queue, platform::UnixStream& stream);

}  // namespace engine::ipc
