#include "webview/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>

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
  std::unique_ptr<SingleInstance> instance(new SingleInstance(std::move(lock), *std::move(listener),
                                                              std::move(on_launch), waits.launch));
  auto loop = quor_core::start_thread(
      [raw = instance.get()](std::stop_token stop) { raw->accept_launches(stop); });
  if (!loop) return std::unexpected("cannot wait for later launches: " + loop.error().message());
  instance->accept_loop_ = *std::move(loop);
  return instance;
}

SingleInstance::SingleInstance(platform::UniqueFd lock, platform::UnixListener listener,
                               std::function<void(Launch)> on_launch,
                               std::chrono::milliseconds launch_wait)
    : lock_(std::move(lock)),
      listener_(std::move(listener)),
      on_launch_(std::move(on_launch)),
      launch_wait_(launch_wait) {}

void SingleInstance::accept_launches(std::stop_token stop) {
  while (true) {
    auto client = listener_.accept(stop);
    if (!client || !*client) return;
    serve(**client, stop);
  }
}

void SingleInstance::serve(platform::UnixStream& client, std::stop_token stop) const {
  // The socket is the user's own (mode 0600); a peer of another user is
  // refused all the same.
  if (client.peer_uid() != ::getuid()) return;
  // A silent client is dropped at its deadline, or at once when we end.
  client.set_deadline(SteadyClock::now() + launch_wait_);
  const std::stop_callback drop(stop, [&client] { client.shutdown(); });
  const auto line = read_line(client);
  const auto launch = line ? read_launch(*line) : std::nullopt;
  if (!launch) return;
  on_launch_(*launch);
  client.set_deadline(SteadyClock::now() + launch_wait_);  // as long again to take the answer
  write_all(client, std::string(kAck) + "\n");
}

SingleInstance::~SingleInstance() {
  if (!accept_loop_.joinable()) return;
  accept_loop_.request_stop();
  accept_loop_.join();
}

}  // namespace webview
