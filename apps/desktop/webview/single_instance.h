#pragma once

// At most one running instance per user and application identifier. The
// first process holds a lock file and listens on a socket beside it, in
// the user's runtime folder; a later launch finds the lock taken, hands its
// arguments and working folder over through the socket, waits at most ten
// seconds for the acknowledgement and is told to end.
//
// The running instance waits for the launches of its clients all at once,
// each until a deadline of its own a few seconds away: a client that
// connects and stays silent is dropped then, and holds up no other launch
// meanwhile. At most kMaxWaitingLaunches wait; a new client takes the place
// of the one that has waited longest.
#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/unique_fd.h"
#include "platform/unix_listener.h"

namespace webview {

struct Launch {
  std::vector<std::string> args;
  std::string cwd;
};

// The clients whose launch the running instance waits for at once.
inline constexpr std::size_t kMaxWaitingLaunches = 8;

// How long each side of a hand-over waits for the other.
struct HandOverWaits {
  // The running instance's wait for a connected client's launch.
  std::chrono::milliseconds launch = std::chrono::seconds(3);
  // A later launch's wait for the acknowledgement, from its first attempt
  // to reach the running instance.
  std::chrono::milliseconds acknowledgement = std::chrono::seconds(10);
};

class SingleInstance;
struct HandedOver {};
// Another process holds the instance, but the launch could not be handed
// to it (it did not answer in time, or its socket is gone): `reason` says
// which. The launch must not run a second instance beside it.
struct Unreachable {
  std::string reason;
};
using InstanceClaim = std::variant<std::unique_ptr<SingleInstance>, HandedOver, Unreachable>;

class SingleInstance {
 public:
  // Claims the instance for this process, or hands `launch` over to the
  // running one (Unreachable when it has not acknowledged the launch in
  // time). `on_launch` gets every later launch, on a thread of its own.
  // Fails when the lock or the socket cannot be set up.
  static std::expected<InstanceClaim, std::string> claim(const std::filesystem::path& runtime_dir,
                                                         std::string_view app_id,
                                                         const Launch& launch,
                                                         std::function<void(Launch)> on_launch,
                                                         HandOverWaits waits = {});

  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance();

 private:
  SingleInstance(platform::UniqueFd lock, platform::UnixListener listener, platform::UniqueFd wake,
                 std::function<void(Launch)> on_launch, std::chrono::milliseconds launch_wait);

  // Takes the clients' launches and acknowledges them, until `stop`.
  void accept_launches(std::stop_token stop);

  platform::UniqueFd lock_;
  platform::UnixListener listener_;
  platform::UniqueFd wake_;  // an eventfd that a stop request makes readable
  std::function<void(Launch)> on_launch_;
  std::chrono::milliseconds launch_wait_;
  std::jthread accept_loop_;
};

}  // namespace webview
