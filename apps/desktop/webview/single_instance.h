#pragma once

// At most one running instance per user and application identifier. The
// first process holds a lock file and listens on a socket beside it, in
// the user's runtime folder; a later launch finds the lock taken, hands its
// arguments and working folder over through the socket, waits at most ten
// seconds for the acknowledgement and is told to end.
//
// The running instance serves one client at a time and gives each a few
// seconds to send its launch: a client that connects and stays silent is
// dropped then, so it delays the next launch by no more than that.
#include <chrono>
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
  SingleInstance(platform::UniqueFd lock, platform::UnixListener listener,
                 std::function<void(Launch)> on_launch, std::chrono::milliseconds launch_wait);

  // Takes one client's launch and acknowledges it.
  void accept_launches(std::stop_token stop);
  void serve(platform::UnixStream& client, std::stop_token stop) const;

  platform::UniqueFd lock_;
  platform::UnixListener listener_;
  std::function<void(Launch)> on_launch_;
  std::chrono::milliseconds launch_wait_;
  std::jthread accept_loop_;
};

}  // namespace webview
