#pragma once

// Serves one bridge client from its connect to its end.
#include <memory>
#include <stop_token>
#include <string>

#include "engine/engine.h"
#include "engine/ipc/worker_pool.h"
#include "platform/unix_stream.h"

namespace engine::ipc {

// Reads the client's request lines and answers the helpers at once and
// every other request on a worker of `workers`, so a slow request does not
// hold up the next and the requests of one connection run at the same
// time; a reply is written by whoever queues it when nothing waits before
// it, else by the connection's writer thread. A line that is no request
// gets a -32700 reply and reading goes on; an over-long line gets -32600
// and ends the connection, as do the end of the stream and bytes that are
// not UTF-8 (without a reply). Blank lines are skipped, and the white space
// around a line (a CR LF's CR too) is no part of it. Returns once every
// request has been answered and the writer has ended. `stop` (the server
// closing down) ends the connection early and asks its running requests to
// give up.
void serve_bridge_connection(platform::UnixStream stream, std::shared_ptr<Engine> engine,
                             std::string token, WorkerPool& workers, std::stop_token stop);

}  // namespace engine::ipc
