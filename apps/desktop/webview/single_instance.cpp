#include "webview/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/os_error.h"
#include "platform/unix_stream.h"
#include "quor-core/threads/start_thread.h"

namespace webview {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kMaxLaunchBytes = 1 << 16;
constexpr std::string_view kAck = "ok";  // the running instance took the launch

// Reads up to the first line feed (not included); nothing on a closed or
// overlong stream, or one whose deadline passed.
std::optional<std::string> read_line(platform::UnixStream& stream) {
  std::string line;
  char buffer[4096];
  while (line.size() < kMaxLaunchBytes) {
    auto got = stream.read(buffer);
    if (!got || *got == 0) return std::nullopt;
    line.append(buffer, *got);
    if (const auto end = line.find('\n'); end != std::string::npos) {
      line.resize(end);
      return line;
    }
  }
  return std::nullopt;
}

bool write_all(platform::UnixStream& stream, std::string_view bytes) {
  while (!bytes.empty()) {
    auto wrote = stream.write_some(bytes);
    if (!wrote) return false;
    bytes.remove_prefix(*wrote);
  }
  return true;
}

std::optional<Launch> read_launch(std::string_view line) {
  const auto value = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;
  const auto args = value.find("args");
  const auto cwd = value.find("cwd");
  if (args == value.end() || !args->is_array() || cwd == value.end() || !cwd->is_string()) {
    return std::nullopt;
  }
  Launch launch{.args = {}, .cwd = cwd->get<std::string>()};
  for (const auto& arg : *args) {
    if (!arg.is_string()) return std::nullopt;
    launch.args.push_back(arg.get<std::string>());
  }
  return launch;
}

// The second launch's side: retries while the first instance is still
// setting up its socket; everything, the acknowledgement included, within
// `wait`.
std::expected<void, std::string> hand_over(const std::filesystem::path& socket,
                                           const Launch& launch, std::chrono::milliseconds wait) {
  const std::string line = nlohmann::json{{"args", launch.args}, {"cwd", launch.cwd}}.dump() + "\n";
  const auto deadline = SteadyClock::now() + wait;
  while (true) {
    auto stream = platform::UnixStream::connect(socket);
    if (stream) {
      stream->set_deadline(deadline);
      if (write_all(*stream, line) && read_line(*stream) == kAck) return {};
      return std::unexpected("the running instance did not acknowledge the launch within " +
                             std::to_string(wait.count()) + " ms");
    }
    if (SteadyClock::now() >= deadline) {
      return std::unexpected("cannot reach the running instance at " + socket.string() + ": " +
                             stream.error().message());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// A client of the running instance that has not sent its whole launch yet.
struct WaitingLaunch {
  platform::UnixStream stream;
  SteadyClock::time_point deadline;
  std::string received;
};

// Milliseconds until the nearest deadline, rounded up so that no wait ends
// before it; -1 (no limit) when nobody waits.
int until_nearest(const std::vector<WaitingLaunch>& waiting) {
  if (waiting.empty()) return -1;
  const auto nearest = std::ranges::min_element(waiting, {}, &WaitingLaunch::deadline)->deadline;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - SteadyClock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
}

// Reads what `client` has sent so far; once its line is whole, hands its
// launch to `on_launch` and acknowledges it. True when the client is done
// with: its launch taken, or its stream ended, failed or too long.
bool read_launch_from(WaitingLaunch& client, const std::function<void(Launch)>& on_launch) {
  char buffer[4096];
  while (true) {
    auto got = client.stream.read_now(buffer);
    if (!got || (*got && **got == 0)) return true;
    if (!*got) return false;  // nothing more for now
    client.received.append(buffer, **got);
    const auto end = client.received.find('\n');
    if (end == std::string::npos) {
      if (client.received.size() >= kMaxLaunchBytes) return true;
      continue;
    }
    client.received.resize(end);
    if (const auto launch = read_launch(client.received)) {
      on_launch(*launch);
      // A few bytes into a socket that has sent nothing yet: they fit at once.
      [[maybe_unused]] auto acknowledged = client.stream.write_now(std::string(kAck) + "\n");
    }
    return true;
  }
}

// Takes every client that has connected, each to wait until `wait` from
// now; false once the listener has failed.
bool accept_waiting(platform::UnixListener& listener, std::vector<WaitingLaunch>& waiting,
                    std::chrono::milliseconds wait) {
  while (true) {
    auto client = listener.accept_now();
    if (!client) return false;
    if (!*client) return true;
    // The socket is the user's own (mode 0600); a peer of another user is
    // refused all the same.
    if ((*client)->peer_uid() != ::getuid()) continue;
    // The client that has waited longest gives its place, so that silent
    // clients cannot keep a launch out.
    if (waiting.size() >= kMaxWaitingLaunches) waiting.erase(waiting.begin());
    waiting.push_back({**std::move(client), SteadyClock::now() + wait, {}});
  }
}

}  // namespace

std::expected<InstanceClaim, std::string> SingleInstance::claim(
    const std::filesystem::path& runtime_dir, std::string_view app_id, const Launch& launch,
    std::function<void(Launch)> on_launch, HandOverWaits waits) {
  const std::string name(app_id);
  const auto lock_path = runtime_dir / (name + ".lock");
  platform::UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock)
    return std::unexpected("cannot open " + lock_path.string() + ": " +
                           platform::OsError::last().message());
  const auto socket = runtime_dir / (name + ".sock");
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK)
      return std::unexpected("cannot lock " + lock_path.string() + ": " +
                             platform::OsError::last().message());
    if (auto handed = hand_over(socket, launch, waits.acknowledgement); !handed) {
      return Unreachable{std::move(handed).error()};
    }
    return HandedOver{};
  }
  auto listener = platform::UnixListener::bind(socket);
  if (!listener)
    return std::unexpected("cannot listen on " + socket.string() + ": " +
                           listener.error().message());
  platform::UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) {
    return std::unexpected("cannot wait for later launches: " +
                           platform::OsError::last().message());
  }
  std::unique_ptr<SingleInstance> instance(new SingleInstance(
      std::move(lock), *std::move(listener), std::move(wake), std::move(on_launch), waits.launch));
  auto loop = quor_core::start_thread(
      [raw = instance.get()](std::stop_token stop) { raw->accept_launches(stop); });
  if (!loop) return std::unexpected("cannot wait for later launches: " + loop.error().message());
  instance->accept_loop_ = *std::move(loop);
  return instance;
}

SingleInstance::SingleInstance(platform::UniqueFd lock, platform::UnixListener listener,
                               platform::UniqueFd wake, std::function<void(Launch)> on_launch,
                               std::chrono::milliseconds launch_wait)
    : lock_(std::move(lock)),
      listener_(std::move(listener)),
      wake_(std::move(wake)),
      on_launch_(std::move(on_launch)),
      launch_wait_(launch_wait) {}

// One thread waits on the listener and on every waiting client at once, so
// each client is served as soon as its launch has come, whoever else waits.
void SingleInstance::accept_launches(std::stop_token stop) {
  const std::stop_callback wake_on_stop(stop, [this] {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_.get(), &one, sizeof one);
  });
  std::vector<WaitingLaunch> waiting;
  std::vector<pollfd> watched;
  while (!stop.stop_requested()) {
    watched = {{listener_.fd(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    for (const WaitingLaunch& client : waiting) watched.push_back({client.stream.fd(), POLLIN, 0});
    if (::poll(watched.data(), watched.size(), until_nearest(waiting)) < 0 && errno != EINTR)
      return;
    if (stop.stop_requested()) return;
    // What a client has sent by its deadline still counts; then it goes.
    const auto now = SteadyClock::now();
    for (std::size_t i = waiting.size(); i-- > 0;) {
      const bool sent = watched[i + 2].revents != 0;
      if ((sent && read_launch_from(waiting[i], on_launch_)) || waiting[i].deadline <= now) {
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (watched[0].revents != 0 && !accept_waiting(listener_, waiting, launch_wait_)) return;
  }
}

SingleInstance::~SingleInstance() {
  if (!accept_loop_.joinable()) return;
  accept_loop_.request_stop();
  accept_loop_.join();
}

}  // namespace webview
