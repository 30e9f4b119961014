#include "webview/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "platform/os_error.h"
#include "platform/unix_stream.h"
#include "quor-core/log.h"

namespace webview {
namespace {

constexpr std::string_view kSingleInstanceLog = "vantorium_desktop_lib::single_instance";
constexpr std::chrono::seconds kHandOverWait{10};
constexpr std::size_t kMaxLaunchBytes = 1 << 16;
constexpr std::string_view kAck = "ok";  // the running instance took the launch

// Reads up to the first line feed (not included); nothing on a closed or
// overlong stream.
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
// setting up its socket.
void hand_over(const std::filesystem::path& socket, const Launch& launch) {
  const std::string line = nlohmann::json{{"args", launch.args}, {"cwd", launch.cwd}}.dump() + "\n";
  const auto deadline = std::chrono::steady_clock::now() + kHandOverWait;
  while (std::chrono::steady_clock::now() < deadline) {
    auto stream = platform::UnixStream::connect(socket);
    if (!stream) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (write_all(*stream, line) && read_line(*stream) == kAck) return;
    break;
  }
  quor_core::log::warn(kSingleInstanceLog, "the running instance did not take the launch");
}

}  // namespace

std::expected<InstanceClaim, std::string> SingleInstance::claim(
    const std::filesystem::path& runtime_dir, std::string_view app_id, const Launch& launch,
    std::function<void(Launch)> on_launch) {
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
    hand_over(socket, launch);
    return HandedOver{};
  }
  auto listener = platform::UnixListener::bind(socket);
  if (!listener)
    return std::unexpected("cannot listen on " + socket.string() + ": " +
                           listener.error().message());
  return std::unique_ptr<SingleInstance>(
      new SingleInstance(std::move(lock), *std::move(listener), std::move(on_launch)));
}

SingleInstance::SingleInstance(platform::UniqueFd lock, platform::UnixListener listener,
                               std::function<void(Launch)> on_launch)
    : lock_(std::move(lock)), listener_(std::move(listener)), on_launch_(std::move(on_launch)) {
  accept_loop_ = std::jthread([this](std::stop_token stop) {
    while (true) {
      auto client = listener_.accept(stop);
      if (!client || !*client) return;
      platform::UnixStream& stream = **client;
      // The socket is the user's own (mode 0600); a peer of another user is
      // refused all the same.
      if (stream.peer_uid() != ::getuid()) continue;
      const auto line = read_line(stream);
      const auto launch = line ? read_launch(*line) : std::nullopt;
      if (!launch) continue;
      on_launch_(*launch);
      write_all(stream, std::string(kAck) + "\n");
    }
  });
}

SingleInstance::~SingleInstance() {
  accept_loop_.request_stop();
  accept_loop_.join();
}

}  // namespace webview
