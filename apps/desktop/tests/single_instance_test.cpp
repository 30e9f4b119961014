#include "webview/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/unix_listener.h"
#include "platform/unix_stream.h"
#include "tests/fakes/temp_dir.h"

namespace webview {
namespace {

constexpr std::string_view kAppId = "com.example.app";

// The launches a running instance was handed, from its accept thread.
class ReceivedLaunches {
 public:
  std::function<void(Launch)> recorder() {
    return [this](Launch launch) {
      std::lock_guard lock(mutex_);
      launches_.push_back(std::move(launch));
    };
  }
  std::vector<Launch> get() const {
    std::lock_guard lock(mutex_);
    return launches_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Launch> launches_;
};

TEST(SingleInstance, ASecondLaunchHandsItsArgumentsToTheFirst) {
  fakes::TempDir dir;
  ReceivedLaunches received;
  auto first =
      SingleInstance::claim(dir.path(), kAppId, {.args = {}, .cwd = "/"}, received.recorder());
  ASSERT_TRUE(first);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(*first));

  auto second = SingleInstance::claim(dir.path(), kAppId,
                                      {.args = {"--open", "x y"}, .cwd = "/tmp"}, nullptr);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(std::holds_alternative<HandedOver>(*second));
  const auto launches = received.get();
  ASSERT_EQ(launches.size(), 1u);  // acknowledged only after the hand-over was taken
  EXPECT_EQ(launches[0].args, (std::vector<std::string>{"--open", "x y"}));
  EXPECT_EQ(launches[0].cwd, "/tmp");

  // Another identifier is another application.
  auto other = SingleInstance::claim(dir.path(), "com.example.other", {}, nullptr);
  ASSERT_TRUE(other);
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(*other));
}

TEST(SingleInstance, AClientThatSendsNothingIsDroppedAndTheNextLaunchStillHandsOver) {
  fakes::TempDir dir;
  ReceivedLaunches received;
  auto first = SingleInstance::claim(dir.path(), kAppId, {}, received.recorder(),
                                     {.launch = std::chrono::milliseconds(200)});
  ASSERT_TRUE(first);
  // Connected first, so the running instance takes it first.
  auto silent = platform::UnixStream::connect(dir.path() / "com.example.app.sock");
  ASSERT_TRUE(silent);

  // Waits the whole default ten seconds, should the silent client hold on.
  auto second =
      SingleInstance::claim(dir.path(), kAppId, {.args = {"--next"}, .cwd = "/"}, nullptr);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(std::holds_alternative<HandedOver>(*second));
  ASSERT_EQ(received.get().size(), 1u);
  EXPECT_EQ(received.get()[0].args, std::vector<std::string>{"--next"});

  silent->set_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(10));
  char byte = 0;
  EXPECT_EQ(silent->read({&byte, 1}), 0u);  // closed by the running instance
}

// `count` clients of the running instance in `dir` that never send
// anything, in the order they connected.
std::vector<platform::UnixStream> silent_clients(const fakes::TempDir& dir, std::size_t count) {
  std::vector<platform::UnixStream> clients;
  for (std::size_t i = 0; i < count; ++i) {
    auto client = platform::UnixStream::connect(dir.path() / "com.example.app.sock");
    EXPECT_TRUE(client);
    if (client) clients.push_back(*std::move(client));
  }
  return clients;
}

// A later launch with "--next"; the reason when it could not hand over.
std::optional<std::string> launch_next(const fakes::TempDir& dir) {
  auto claim = SingleInstance::claim(dir.path(), kAppId, {.args = {"--next"}, .cwd = "/"}, nullptr,
                                     {.acknowledgement = std::chrono::seconds(30)});
  if (!claim) return claim.error();
  if (const auto* unreachable = std::get_if<Unreachable>(&*claim)) return unreachable->reason;
  if (!std::holds_alternative<HandedOver>(*claim)) return "it claimed the instance";
  return std::nullopt;
}

// The running instance would wait a whole minute for each client's launch:
// far longer than a later launch waits for its answer.
constexpr HandOverWaits kPatient{.launch = std::chrono::minutes(1)};

TEST(SingleInstance, SilentClientsHoldUpNoLaunch) {
  fakes::TempDir dir;
  ReceivedLaunches received;
  auto first = SingleInstance::claim(dir.path(), kAppId, {}, received.recorder(), kPatient);
  ASSERT_TRUE(first);
  const auto silent = silent_clients(dir, 5);

  EXPECT_EQ(launch_next(dir), std::nullopt);
  ASSERT_EQ(received.get().size(), 1u);
  EXPECT_EQ(received.get()[0].args, std::vector<std::string>{"--next"});
}

TEST(SingleInstance, PastTheCapTheClientThatHasWaitedLongestGivesItsPlace) {
  fakes::TempDir dir;
  ReceivedLaunches received;
  auto first = SingleInstance::claim(dir.path(), kAppId, {}, received.recorder(), kPatient);
  ASSERT_TRUE(first);
  auto silent = silent_clients(dir, kMaxWaitingLaunches + 1);
  ASSERT_EQ(silent.size(), kMaxWaitingLaunches + 1);
  // Closed long before its own deadline.
  silent.front().set_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(30));
  char byte = 0;
  EXPECT_EQ(silent.front().read({&byte, 1}), 0u);

  EXPECT_EQ(launch_next(dir), std::nullopt);
  EXPECT_EQ(received.get().size(), 1u);
}

TEST(SingleInstance, ALaunchThatIsNeverAcknowledgedFindsTheInstanceUnreachable) {
  fakes::TempDir dir;
  // A running instance that holds the lock and its socket but never answers.
  const auto lock_path = dir.path() / "com.example.app.lock";
  platform::UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_EQ(::flock(lock.get(), LOCK_EX | LOCK_NB), 0);
  auto bound = platform::UnixListener::bind(dir.path() / "com.example.app.sock");
  ASSERT_TRUE(bound);
  std::optional<platform::UnixListener> listener(*std::move(bound));

  const auto claim = SingleInstance::claim(dir.path(), kAppId, {.args = {}, .cwd = "/"}, nullptr,
                                           {.acknowledgement = std::chrono::milliseconds(200)});
  ASSERT_TRUE(claim) << claim.error();
  ASSERT_TRUE(std::holds_alternative<Unreachable>(*claim));
  EXPECT_EQ(std::get<Unreachable>(*claim).reason,
            "the running instance did not acknowledge the launch within 200 ms");

  // Its socket gone, the holder of the lock is unreachable too.
  listener.reset();
  std::error_code ignored;
  std::filesystem::remove(dir.path() / "com.example.app.sock", ignored);
  const auto gone = SingleInstance::claim(dir.path(), kAppId, {.args = {}, .cwd = "/"}, nullptr,
                                          {.acknowledgement = std::chrono::milliseconds(200)});
  ASSERT_TRUE(gone) << gone.error();
  ASSERT_TRUE(std::holds_alternative<Unreachable>(*gone));
  EXPECT_TRUE(std::get<Unreachable>(*gone).reason.starts_with("cannot reach the running instance"));
}

}  // namespace
}  // namespace webview
