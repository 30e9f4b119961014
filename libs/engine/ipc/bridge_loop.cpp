/*
 * Runs the bridge server's I/O loop: one thread waits on an epoll poller that watches the
 * listener, an eventfd mailbox and each added client socket, each tagged with a 64-bit value.
 * Accepted peers of the same user become ClientConnections keyed by id; serve reads their lines,
 * answers some at once, and hands the rest to the idle waits or one of two task pools, each
 * request counted by a RequestScope. Other threads reach the loop only by posting a client's id to
 * the mailbox. Between polls the loop checks login and slow-reader deadlines and closes clients
 * that have ended with nothing left running or queued.
 */
#include "engine/ipc/bridge_loop.h"

#include <fmt/format.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ipc/command_methods.h"
#include "engine/ipc/envelope.h"
#include "engine/ipc/request_handler.h"
#include "platform/freed_memory.h"
#include "platform/os_error.h"
#include "quor-core/log.h"

namespace engine::ipc {

namespace {

constexpr std::string_view kLoopLog = "engine::ipc::server";

// Tags of the poller's events; every other tag is a client's id.
constexpr std::uint64_t kListenerTag = 0;
constexpr std::uint64_t kMailboxTag = 1;
// Client ids start past the two fixed tags and only grow, so a closed client's id is not reused
// and a late mailbox post for it finds nothing in clients_.
constexpr std::uint64_t kFirstClientId = 2;

// Edge-triggered: a readiness change is reported once, so the loop records readability on the
// client and serve drains it rather than waiting for the same event again.
constexpr std::uint32_t kClientEvents = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
// Any of these means a read can progress or will report the end or an error, so each marks the
// client readable.
constexpr std::uint32_t kReadEvents = EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR;

// A connection that has held this much at once hands its memory back to
// the system when it closes: freed, it would stay with the allocator (many
// small event lines above all).
constexpr std::size_t kReturnMemoryAfter = 1024 * 1024;

constexpr std::string_view kBudgetSpent = "the bridge's memory for its clients was spent";

// Peers must run as this user: the socket's mode keeps others out, and this
// keeps out whoever can pass it anyway (root).
bool same_user(const platform::UnixStream& stream) {
  // A failed uid lookup also refuses the peer, and its error message takes the uid's place in the
  // log.
  auto uid = stream.peer_uid();
  if (uid && *uid == ::geteuid()) return true;
  quor_core::log::warn(kLoopLog, "bridge client of another user refused",
                       {{"uid", uid ? std::to_string(*uid) : uid.error().message()}});
  return false;
}

// How often the deadlines are looked at: a quarter of the shortest grace,
// between 10 ms and a second.
std::chrono::milliseconds check_interval(const BridgeLimits& limits) {
  // With both graces at their 30 s default, a quarter is 7.5 s, clamped down to 1000 ms; a 20 ms
  // grace gives 5 ms, raised to 10 ms.
  const auto shortest = std::min(limits.login_grace, limits.slow_reader_grace);
  return std::clamp(shortest / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
}

ApiError too_many_connections() {
  return ApiError(ErrorCode::RateLimited,
                  "too many bridge connections; close an AI client that no longer needs the "
                  "engine and try again");
}

ApiError no_worker(const quor_core::ThreadStartError& error) {
  return ApiError(
      ErrorCode::Internal,
      fmt::format("the engine cannot take this request now ({}); try again", error.message()));
}

}  // namespace

// Lets any thread ask the loop to look at a client again. The loop reads
// the event counter before it takes the ids, so a post that comes between
// the two leaves the counter set and is seen at the next wait.
class BridgeLoop::Mailbox {
 public:
  explicit Mailbox(platform::UniqueFd event) : event_(std::move(event)) {}

  int fd() const { return event_.get(); }

  // Only the post that finds the list empty rings; later posts before take() are carried by that
  // ring, since take swaps out the whole list.
  void post(std::uint64_t id) {
    bool was_empty;
    {
      std::lock_guard lock(mutex_);
      was_empty = ids_.empty();
      ids_.push_back(id);
    }
    if (was_empty) ring();
  }

  void ring() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(event_.get(), &one, sizeof one);
  }

  std::vector<std::uint64_t> take() {
    std::uint64_t count;
    // Reading resets the eventfd counter to zero; when nothing was rung the nonblocking read fails
    // and is ignored.
    [[maybe_unused]] ssize_t ignored = ::read(event_.get(), &count, sizeof count);
    std::vector<std::uint64_t> ids;
    std::lock_guard lock(mutex_);
    ids.swap(ids_);
    return ids;
  }

 private:
  const platform::UniqueFd event_;
  std::mutex mutex_;
  std::vector<std::uint64_t> ids_;
};

// Each failure before the thread starts returns an error, and the descriptors made so far close as
// their owners go out of scope.
std::expected<std::unique_ptr<BridgeLoop>, ApiError> BridgeLoop::start(
    platform::UnixListener listener, std::shared_ptr<Engine> engine, std::string token,
    BridgeLimits limits) {
  auto os_failure = [] {
    return ApiError(ErrorCode::Internal, platform::OsError::last().message());
  };
  platform::UniqueFd poller(::epoll_create1(EPOLL_CLOEXEC));
  if (!poller) return std::unexpected(os_failure());
  platform::UniqueFd event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!event) return std::unexpected(os_failure());
  auto mailbox = std::make_shared<Mailbox>(std::move(event));

  std::unique_ptr<BridgeLoop> loop(new BridgeLoop(std::move(listener), std::move(engine),
                                                  std::move(token), std::move(limits),
                                                  std::move(poller), std::move(mailbox)));
  // The listener is watched without EPOLLET, so connections still pending keep reporting.
  if (!loop->watch(loop->listener_->fd(), EPOLLIN, kListenerTag) ||
      !loop->watch(loop->mailbox_->fd(), EPOLLIN, kMailboxTag)) {
    return std::unexpected(os_failure());
  }
  // The thread gets a raw pointer: the destructor joins it before any member is destroyed.
  auto thread =
      loop->limits_.start_thread([raw = loop.get()](std::stop_token stop) { raw->run(stop); });
  if (!thread) return std::unexpected(ApiError(ErrorCode::Internal, thread.error().message()));
  loop->thread_ = *std::move(thread);
  return loop;
}

// Members initialise in declaration order, so budget_, fanout_, waits_ and the pools read engine_
// and limits_ after those are set.
BridgeLoop::BridgeLoop(platform::UnixListener listener, std::shared_ptr<Engine> engine,
                       std::string token, BridgeLimits limits, platform::UniqueFd poller,
                       std::shared_ptr<Mailbox> mailbox)
    : engine_(std::move(engine)),
      token_(std::move(token)),
      limits_(std::move(limits)),
      poller_(std::move(poller)),
      mailbox_(std::move(mailbox)),
      budget_(std::make_shared<ByteBudget>(limits_.max_buffered_bytes)),
      listener_(std::move(listener)),
      next_id_(kFirstClientId),
      next_check_(Clock::now()),
      fanout_(engine_->events(), limits_.start_thread, limits_.max_queued_reply_bytes),
      waits_(*engine_, limits_.start_thread),
      workers_(limits_.workers, limits_.start_thread),
      outside_workers_(limits_.outside_workers, limits_.start_thread) {}

// request_stop fires the stop_callback in run, which rings the mailbox so a blocked epoll_wait
// returns; run then lets every client go before join returns.
BridgeLoop::~BridgeLoop() {
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
}

// Called from another thread while the loop may be inside accept_clients; the mutex keeps the
// listener from being reset mid-accept.
void BridgeLoop::stop_accepting() {
  std::lock_guard lock(listener_mutex_);
  if (!listener_) return;
  ::epoll_ctl(poller_.get(), EPOLL_CTL_DEL, listener_->fd(), nullptr);
  listener_.reset();
}

bool BridgeLoop::watch(int fd, std::uint32_t events, std::uint64_t tag) {
  epoll_event event{};
  event.events = events;
  event.data.u64 = tag;
  return ::epoll_ctl(poller_.get(), EPOLL_CTL_ADD, fd, &event) == 0;
}

void BridgeLoop::run(std::stop_token stop) {
  std::stop_callback wake_on_stop(stop, [this] { mailbox_->ring(); });
  const auto interval = check_interval(limits_);
  std::array<epoll_event, 64> events;
  while (!stop.stop_requested()) {
    // With no clients there are no deadlines, so the wait blocks until the listener or mailbox
    // fires.
    const int timeout = clients_.empty() ? -1 : static_cast<int>(interval.count());
    const int count = ::epoll_wait(poller_.get(), events.data(), events.size(), timeout);
    // On EINTR count is negative, so no event is handled and the loop simply waits again.
    if (count < 0 && errno != EINTR) {
      quor_core::log::error(kLoopLog, "bridge poll failed",
                            {{"error", platform::OsError::last().message()}});
      return;
    }
    for (int i = 0; i < count; ++i) {
      const std::uint64_t tag = events[i].data.u64;
      if (tag == kListenerTag) {
        accept_clients();
      } else if (tag == kMailboxTag) {
        // A posted id may name a client already closed; serve ignores ids it cannot find.
        for (std::uint64_t id : mailbox_->take()) serve(id);
      } else if (auto client = clients_.find(tag); client != clients_.end()) {
        // Flushing first frees queue space, which can lift held_back before serve reads again.
        if (events[i].events & EPOLLOUT) client->second.shared().replies().flush();
        if (events[i].events & kReadEvents) client->second.mark_readable();
        serve(tag);
      }
    }
    if (Clock::now() >= next_check_) {
      check_deadlines();
      next_check_ = Clock::now() + interval;
    }
  }
  // Ids are copied out first because let_go erases from clients_.
  std::vector<std::uint64_t> ids;
  for (const auto& [id, client] : clients_) ids.push_back(id);
  for (std::uint64_t id : ids) let_go(id, "the bridge server is closing");
}

void BridgeLoop::accept_clients() {
  std::lock_guard lock(listener_mutex_);
  while (listener_) {
    // accept_now yields an error, an empty result once nothing is pending, or a stream; a refused
    // peer's stream closes as it goes out of scope.
    auto accepted = listener_->accept_now();
    if (!accepted) {
      quor_core::log::warn(kLoopLog, "pipe connect failed",
                           {{"error", accepted.error().message()}});
      return;
    }
    if (!*accepted) return;
    if (same_user(**accepted)) add_client(**std::move(accepted));
  }
}

bool BridgeLoop::make_room() {
  auto oldest = clients_.end();
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    if (it->second.shared().authenticated()) continue;
    if (oldest == clients_.end() || it->second.connected_at() < oldest->second.connected_at()) {
      oldest = it;
    }
  }
  if (oldest == clients_.end()) return false;
  let_go(oldest->first, "a new client took the place it held without authenticating");
  return true;
}

void BridgeLoop::add_client(platform::UnixStream stream) {
  // At the cap, make_room frees a slot only by dropping an unauthenticated client; refusing_ keeps
  // a run of refusals to one log line.
  if (clients_.size() >= limits_.max_connections && !make_room()) {
    if (!refusing_) {
      quor_core::log::warn(kLoopLog, "bridge client refused: too many connections",
                           {{"connections", std::to_string(clients_.size())}});
    }
    refusing_ = true;
    const std::string refusal =
        encode_response(nullptr, std::unexpected(RpcError::method_failed(too_many_connections()))) +
        "\n";
    // Best effort on the nonblocking socket; the result is ignored.
    [[maybe_unused]] auto told = stream.write_now(refusal);
    return;  // the stream closes here
  }
  refusing_ = false;
  const std::uint64_t id = next_id_++;
  const int fd = stream.fd();
  // The callback holds its own reference to the mailbox, so it stays valid for as long as any
  // holder of the connection lives.
  auto shared = std::make_shared<BridgeConnection>(
      engine_, token_, std::move(stream), [mailbox = mailbox_, id] { mailbox->post(id); }, budget_);
  // On failure the only holder of the connection goes here, which closes its socket.
  if (!watch(fd, kClientEvents, id)) {
    quor_core::log::warn(kLoopLog, "pipe connect failed",
                         {{"error", platform::OsError::last().message()}});
    return;
  }
  clients_.try_emplace(id, id, std::move(shared), Clock::now(), budget_);
  serve(id);
}

void BridgeLoop::serve(std::uint64_t id) {
  auto found = clients_.find(id);
  if (found == clients_.end()) return;
  ClientConnection& client = found->second;
  // A held-back client is resumed later by the mailbox post from end_request or by an EPOLLOUT
  // flush.
  while (client.reading() && !held_back(client)) {
    Input input = client.next_input();
    if (auto* request = std::get_if<Request>(&input)) {
      answer(client, std::move(*request));
    } else if (auto* bad = std::get_if<BadLine>(&input)) {
      // A malformed line gets a parse error with a null id and reading goes on.
      client.shared().replies().push(encode_response(
          nullptr, std::unexpected(RpcError{kParseError, std::move(bad->message), {}})));
    } else if (std::holds_alternative<OverLongLine>(input)) {
      client.shared().replies().push(encode_response(
          nullptr, std::unexpected(RpcError{kRequestTooLarge, "request too large", {}})));
      // Reading ends after this reply, and the connection closes once the rest is out.
      end_reading(client);
    } else if (std::holds_alternative<InputEnded>(input)) {
      end_reading(client);
    } else if (std::holds_alternative<OverBudget>(input)) {
      return let_go(id, kBudgetSpent);
    } else {
      break;  // nothing more for now
    }
  }
  ReplyQueue& replies = client.shared().replies();
  if (!replies.open()) {
    return let_go(id, replies.over_budget() ? kBudgetSpent : "its replies could not be written");
  }
  // Otherwise a later end_request or flush wakes serve again and this check repeats.
  if (!client.reading() && client.shared().requests_running() == 0 && replies.queued_bytes() == 0) {
    close(id);
  }
}

bool BridgeLoop::held_back(const ClientConnection& client) const {
  // With the default of 16, a client with 16 requests running is not read until one ends.
  return client.shared().requests_running() >= limits_.max_requests_in_flight ||
         client.shared().replies().held_bytes() >= limits_.max_queued_reply_bytes;
}

void BridgeLoop::answer(ClientConnection& client, Request request) {
  switch (answer_at_once(client.shared_ptr(), request, fanout_)) {
    case Route::Answered:
      return;
    case Route::Wait:
      // The RequestScope keeps the request counted until the wait replies or the scope is dropped.
      if (auto added = waits_.add(RequestScope(client.shared_ptr()), request); !added) {
        reply_failure(client.shared(), request.id.get(), added.error());
      }
      return;
    case Route::Worker:
      return run_on_worker(client, std::move(request));
  }
}

void BridgeLoop::run_on_worker(ClientConnection& client, Request request) {
  // The id is copied out because the request is moved into the task, and a pool refusal still
  // needs it to reply.
  const api::JsonValue id = request.id;
  const bool local = stays_local(request.method);
  quor_core::TaskPool::Task task = [scope = RequestScope(client.shared_ptr()),
                                    request = std::move(request)] {
    BridgeConnection& connection = scope.connection();
    const std::stop_token stop = connection.request_stop_token();
    // Tasks queued before the client was let go return without running.
    if (stop.stop_requested()) return;  // let go, or the server is closing
    handle_bridge_request(connection, request, stop);
  };
  quor_core::TaskPool& pool = local ? workers_ : outside_workers_;
  if (auto queued = pool.run(std::move(task)); !queued) {
    // A refused task is destroyed, and its RequestScope ends the request.
    reply_failure(client.shared(), id.get(), no_worker(queued.error()));
  }
}

void BridgeLoop::end_reading(ClientConnection& client) {
  client.end_reading();
  // Taking the client out of the fan-out stops event lines from queueing for it.
  fanout_.remove(client.shared());
}

void BridgeLoop::let_go(std::uint64_t id, std::string_view why) {
  auto found = clients_.find(id);
  if (found == clients_.end()) return;
  quor_core::log::info(kLoopLog, "bridge client let go", {{"reason", std::string(why)}});
  // Reading ends first so no new request starts, then running ones are asked to stop, then the
  // connection is closed.
  BridgeConnection& shared = found->second.shared();
  end_reading(found->second);
  shared.stop_requests();
  close(id);
}

// The socket closes with the last holder of the connection; requests still
// running see it shut down. Its queued lines and the line it was reading
// go now.
void BridgeLoop::close(std::uint64_t id) {
  auto found = clients_.find(id);
  if (found == clients_.end()) return;
  BridgeConnection& shared = found->second.shared();
  // Read before erase, which destroys the ClientConnection.
  const bool held_much = found->second.most_held_bytes() >= kReturnMemoryAfter;
  ::epoll_ctl(poller_.get(), EPOLL_CTL_DEL, shared.socket().fd(), nullptr);
  shared.replies().close();
  shared.socket().shutdown();
  // Erasing drops the loop's holder; running requests may still hold the connection until they
  // finish.
  clients_.erase(found);
  if (held_much) platform::return_freed_memory();
}

// While events find no room in the shared budget, a client that holds lines
// it has not read since the last look goes at once: it would keep that room
// from the clients that read for the rest of its grace.
void BridgeLoop::check_deadlines() {
  const auto now = Clock::now();
  const bool short_of_room = budget_->short_of_room();
  // Expired clients are gathered first because let_go erases from clients_ during the walk.
  std::vector<std::pair<std::uint64_t, std::string_view>> expired;
  for (auto& [id, client] : clients_) {
    // With the default 30 s login grace, a client still unauthenticated 31 s after connecting
    // goes.
    if (!client.shared().authenticated() && now - client.connected_at() > limits_.login_grace) {
      expired.emplace_back(id, "it did not authenticate in time");
      continue;
    }
    const auto stalled = client.stalled_for(limits_.max_queued_reply_bytes, now);
    if (stalled > limits_.slow_reader_grace) {
      expired.emplace_back(id, "it stopped reading its replies");
    } else if (short_of_room && stalled > Clock::duration::zero() &&
               client.shared().replies().held_bytes() > 0) {
      expired.emplace_back(id, kBudgetSpent);
    }
  }
  for (const auto& [id, why] : expired) let_go(id, why);
}

}  // namespace engine::ipc
