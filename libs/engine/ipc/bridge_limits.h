#pragma once

// What one bridge server may spend, whatever its clients do. A client is a
// local program of the same user, but a faulty one (or many at once) must
// not take the engine down: every thread, queue and buffer of the server has
// a bound here, and a client past one is slowed down or let go.
#include <chrono>
#include <cstddef>

#include "quor-core/threads/start_thread.h"

namespace engine::ipc {

struct BridgeLimits {
  // Connections served at once. At the cap a new client takes the place of
  // the oldest one that has not authenticated; when every one has, the new
  // client is closed at its connect.
  std::size_t max_connections = 64;
  // Requests of one connection running at once. Past them the connection is
  // not read until one has been answered, so a client that sends without
  // waiting for replies waits in its own socket buffer.
  std::size_t max_requests_in_flight = 16;
  // Memory held by the lines queued for one client, replies and event
  // notifications alike. Past it the connection is not read and its events
  // are dropped; a client that stays past it without reading anything for
  // `slow_reader_grace` is let go.
  std::size_t max_queued_reply_bytes = 8 * 1024 * 1024;
  std::chrono::milliseconds slow_reader_grace{30'000};
  // Memory held by every connection together: the lines queued for their
  // clients and the request lines being read, so that many clients cannot
  // add up to more than the engine can spare. A connection whose next line
  // would take the total past it is let go; for event notifications the
  // total stops at three quarters of it, and a client that keeps up only
  // loses the event (ByteBudget, ReplyQueue::push_within). A few large
  // replies (a board's can be tens of megabytes) fit.
  std::size_t max_buffered_bytes = 128 * 1024 * 1024;
  // A client that has not shown the token by then is let go.
  std::chrono::milliseconds login_grace{30'000};
  // The threads that run requests, shared by every connection: `workers`
  // for the methods that read or write the engine's own state, and
  // `outside_workers` for those that may wait on a store, a console, an
  // agent or the user, so that slow outside calls never hold up a read.
  std::size_t workers = 8;
  std::size_t outside_workers = 8;
  // How the server's threads start (tests hand in one that refuses).
  quor_core::ThreadStarter start_thread = quor_core::start_thread;
};

}  // namespace engine::ipc
