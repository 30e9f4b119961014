/*
 * Tests the bridge's building blocks directly: endpoint naming, token comparison, response
 * encoding, and ReplyQueue with its shared ByteBudget. It also tests the running server's socket,
 * token file, restart and stop behaviour. A ReplyQueue writes through a WriteNow callback that
 * returns how many bytes the socket took, or nullopt on failure. A short write keeps the rest
 * queued for flush, and each pushed line gets a line feed. Queues sharing one ByteBudget are
 * charged for the memory their lines hold, and a queue the budget cannot take is closed.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <limits>
#include <memory>
#include <string>

#include "engine/ipc/byte_budget.h"
#include "engine/ipc/endpoint.h"
#include "engine/ipc/envelope.h"
#include "engine/ipc/reply_queue.h"
#include "engine/ipc/token.h"
#include "libs/engine/tests/bridge_fixture.h"
#include "platform/unix_stream.h"

namespace engine::testing {
namespace {

using nlohmann::json;

using BridgeServer = BridgeTest;

// Everything the peer receives until the writing end shuts down.
std::string read_until_closed(platform::UnixStream& peer) {
  std::string received;
  char buffer[64];
  // Stops at end of stream (a read of 0 bytes) or on a failed read.
  while (auto got = peer.read(buffer)) {
    if (*got == 0) break;
    received.append(buffer, *got);
  }
  return received;
}

// lstat reads a symlink's own mode. Only the permission bits are kept, and a missing path gives 0.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Case and a trailing separator both change the name, so the path is hashed byte for byte.
TEST(BridgeEndpoint, TheNameHashesTheDataFolderPathExactlyAsGiven) {
  EXPECT_EQ(ipc::endpoint_name("C:\\data"), "vantorium-mcp-7fe25ea1a99a4734");
  EXPECT_EQ(ipc::endpoint_name("C:\\Data"), "vantorium-mcp-fd8e5fa8c0273414");
  EXPECT_EQ(ipc::endpoint_name("C:\\data\\"), "vantorium-mcp-e7ee34b3312755b8");
  EXPECT_EQ(ipc::fnv1a_64(""), 0xcbf29ce484222325u);
}

TEST(BridgeToken, MatchesOnlyTheSameBytes) {
  EXPECT_TRUE(ipc::token_matches("ab01", "ab01"));
  EXPECT_FALSE(ipc::token_matches("ab02", "ab01"));
  // The comparison is case-sensitive and needs equal length.
  EXPECT_FALSE(ipc::token_matches("AB01", "ab01"));
  EXPECT_FALSE(ipc::token_matches("ab0", "ab01"));
  EXPECT_FALSE(ipc::token_matches("", "ab01"));
}

TEST(BridgeEnvelope, TheEnvelopeKeepsItsKeyOrderAndAFailureCarriesTheWholeError) {
  // The envelope keeps jsonrpc, id and result in that order, while the result's keys come out
  // sorted. The line feed is escaped, so one reply stays on one line.
  EXPECT_EQ(ipc::encode_response("a", json{{"b", "line\nfeed"}, {"a", 2}}),
            R"({"jsonrpc":"2.0","id":"a","result":{"a":2,"b":"line\nfeed"}})");
  const ApiError error(ErrorCode::AiNotConfigured, "no AI provider", ErrorAction::SetupAi);
  EXPECT_EQ(
      ipc::encode_response(7, std::unexpected(ipc::RpcError::method_failed(error))),
      R"({"jsonrpc":"2.0","id":7,"error":{"code":-32000,"message":"no AI provider",)"
      R"("data":{"action":"setup_ai","code":"ai_not_configured","message":"no AI provider"}}})");
  // The byte 0xFF on its own is not valid UTF-8, so the result cannot be written and the encoding
  // is {}.
  EXPECT_EQ(ipc::encode_response(nullptr, json("\xFF")), "{}");
}

TEST_F(BridgeServer, TheSocketAndTheTokenFileAreTheUsersAlone) {
  // Socket and token file are both mode 0600, readable and writable by the owner only.
  EXPECT_EQ(server_->socket_path(), runtime_.path() / ipc::endpoint_name(dir_.path()));
  EXPECT_EQ(mode_of(server_->socket_path()), 0600u);
  EXPECT_EQ(server_->token_file(), dir_.path() / "mcp.token");
  EXPECT_EQ(mode_of(server_->token_file()), 0600u);
  // Sixty-four lowercase hexadecimal digits.
  EXPECT_EQ(token().size(), 64u) << token();
  EXPECT_EQ(token().find_first_not_of("0123456789abcdef"), std::string::npos) << token();
}

TEST_F(BridgeServer, EveryStartWritesANewToken) {
  const std::string before = token();
  server_.reset();
  server_ = *start_server();
  EXPECT_NE(token(), before);
  EXPECT_TRUE(connect_authenticated());
}

TEST_F(BridgeServer, ASecondServerForTheSameFolderFailsAndLeavesTheFirstOnesToken) {
  const std::string before = token();
  auto second = start_server();
  ASSERT_FALSE(second);
  // The second bind fails as address in use, and the first server's token file is left untouched.
  EXPECT_EQ(second.error(), ApiError(ErrorCode::Internal, "Address already in use (os error 98)"));
  EXPECT_EQ(token(), before);
  EXPECT_TRUE(connect_authenticated());
}

TEST_F(BridgeServer, AfterStopAcceptingNoClientConnectsAndConnectionsGoOn) {
  auto client = connect_authenticated();
  server_->stop_accepting();
  // stop_accepting removes the socket path, so no new client connects, while an open connection is
  // still served.
  EXPECT_FALSE(std::filesystem::exists(server_->socket_path()));
  EXPECT_FALSE(BridgeClient(server_->socket_path()).connected());
  EXPECT_EQ(client->call("ping", nullptr, 2)["result"]["ok"], true);
}

// A queue over one end of a socket pair.
ipc::ReplyQueue::WriteNow writer_to(platform::UnixStream& stream) {
  // Captures stream by reference, so the stream must outlive the queue.
  return [&stream](std::string_view line) -> std::optional<std::size_t> {
    auto wrote = stream.write_now(line);
    return wrote ? std::optional(*wrote) : std::nullopt;
  };
}

TEST(BridgeReplyQueue, AFailedWriteClosesTheQueueAndLaterLinesAreDropped) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // The peer end is closed before anything is pushed.
  platform::UnixStream stream{platform::UniqueFd(pair[0])};
  { platform::UniqueFd peer(pair[1]); }
  ipc::ReplyQueue queue(writer_to(stream));
  EXPECT_FALSE(queue.push("{}"));  // the peer is gone
  EXPECT_FALSE(queue.open());
  EXPECT_FALSE(queue.push("{}"));
  EXPECT_FALSE(queue.flush());
}

TEST(BridgeReplyQueue, ALineWrittenInPartIsFinishedBeforeLaterLinesAsTheSocketTakesThem) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  platform::UnixStream stream{platform::UniqueFd(pair[0])};
  platform::UnixStream peer{platform::UniqueFd(pair[1])};
  int calls = 0;
  ipc::ReplyQueue queue([&](std::string_view line) -> std::optional<std::size_t> {
    ++calls;
    auto wrote = stream.write_now(line.substr(0, 3));  // the socket takes only three bytes
    return wrote ? std::optional(*wrote) : std::nullopt;
  });
  // "{"a":1}" plus its line feed is 8 bytes; 3 are written and 5 stay queued. The second line
  // waits without a write call, so queued_bytes is 5 + 8 = 13 and written_bytes ends at 16.
  EXPECT_TRUE(queue.push(R"({"a":1})"));
  EXPECT_TRUE(queue.push(R"({"b":2})"));  // queued behind the first's rest
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(queue.queued_bytes(), 13u);
  while (queue.queued_bytes() > 0) ASSERT_TRUE(queue.flush());
  EXPECT_EQ(queue.written_bytes(), 16u);
  stream.shutdown();
  EXPECT_EQ(read_until_closed(peer), "{\"a\":1}\n{\"b\":2}\n");
}

TEST(BridgeReplyQueue, CloseDropsWhatIsQueuedAndEveryLaterLine) {
  bool closed_under_lock = false;
  ipc::ReplyQueue queue([](std::string_view) -> std::optional<std::size_t> { return 0; });
  EXPECT_TRUE(queue.push("{}"));  // the socket takes nothing yet
  EXPECT_EQ(queue.queued_bytes(), 3u);
  // close runs the callback and drops the 3 queued bytes.
  queue.close([&] { closed_under_lock = true; });
  EXPECT_TRUE(closed_under_lock);
  EXPECT_EQ(queue.queued_bytes(), 0u);
  EXPECT_FALSE(queue.push("{}"));
}

// A socket that takes nothing: every line stays queued.
std::optional<std::size_t> takes_nothing(std::string_view) {
  return 0;
}

TEST(BridgeReplyQueue, ItsBoundsCountTheMemoryItsLinesHoldNotTheirLength) {
  constexpr std::size_t kRoom = 64 * 1024;
  ipc::ReplyQueue queue(takes_nothing);
  // A reply written into a buffer far larger than it, and one grown by
  // appending, which doubles its buffer as it goes.
  std::string roomy = R"({"id":1})";
  roomy.reserve(kRoom);
  std::string appended;
  for (int i = 0; i < 3000; ++i) appended += 'x';
  const std::size_t appended_room = appended.capacity();
  ASSERT_TRUE(queue.push(std::move(roomy)));
  ASSERT_TRUE(queue.push(std::move(appended)));
  EXPECT_EQ(queue.queued_bytes(), 9u + 3001u);
  // held_bytes counts each line's buffer capacity, here at least the 64 KiB reserve, while
  // queued_bytes counts the 9 + 3001 bytes of text.
  EXPECT_GE(queue.held_bytes(), kRoom + appended_room);
  // Three kilobytes queued, yet past a bound of sixty-four: an event does
  // not fit beside them.
  EXPECT_TRUE(queue.over(kRoom));
  EXPECT_EQ(queue.push_within("{}", kRoom), ipc::ReplyQueue::Pushed::OverBound);

  // A buffer that its text fills is not doubled for the line feed.
  ipc::ReplyQueue tight(takes_nothing);
  std::string full(100'000, 'x');
  ASSERT_EQ(full.capacity(), full.size());
  ASSERT_TRUE(tight.push(std::move(full)));
  // The earlier ASSERT ensures full has no spare capacity. A held_bytes under 100'100 therefore
  // shows the line feed did not double the buffer.
  EXPECT_LT(tight.held_bytes(), 100'000u + 100u);
}

TEST(BridgeReplyQueue, AReplyTheSharedBudgetCannotTakeClosesItsQueueAndLeavesTheOthers) {
  auto budget = std::make_shared<ipc::ByteBudget>(64 * 1024);
  bool taking = false;
  ipc::ReplyQueue first(
      [&taking](std::string_view line) -> std::optional<std::size_t> {
        return taking ? line.size() : 0;
      },
      budget);
  ipc::ReplyQueue second(takes_nothing, budget);
  ASSERT_TRUE(first.push(std::string(40 * 1024, 'a')));
  EXPECT_EQ(budget->taken(), first.held_bytes());

  // 40 KiB already held plus 30 KiB would pass 64 KiB. second is closed and holds nothing, while
  // first is untouched.
  EXPECT_FALSE(second.push(std::string(30 * 1024, 'b')));  // the two would pass 64 KiB
  EXPECT_FALSE(second.open());
  EXPECT_TRUE(second.over_budget());
  EXPECT_FALSE(second.push("{}"));
  EXPECT_EQ(second.held_bytes(), 0u);

  EXPECT_TRUE(first.open());
  EXPECT_FALSE(first.over_budget());
  EXPECT_TRUE(first.push("{}"));
  EXPECT_EQ(budget->taken(), first.held_bytes());
  // Written lines give their memory back.
  taking = true;
  EXPECT_TRUE(first.flush());
  EXPECT_EQ(first.held_bytes(), 0u);
  EXPECT_EQ(budget->taken(), 0u);
}

TEST(BridgeReplyQueue, EventsStopAtThreeQuartersOfTheSharedBudgetAndRepliesStillFit) {
  constexpr std::size_t kBudget = 64 * 1024;
  constexpr std::size_t kNoBound = std::numeric_limits<std::size_t>::max();
  auto budget = std::make_shared<ipc::ByteBudget>(kBudget);
  ipc::ReplyQueue silent(takes_nothing, budget);
  // push_within with no per-queue bound stops events at three quarters of the budget, 48 KiB, so
  // more than 40 events of 1001 bytes fit.
  const std::string event(1000, 'e');
  int queued = 0;
  while (silent.push_within(event, kNoBound) == ipc::ReplyQueue::Pushed::Queued) ++queued;
  EXPECT_GT(queued, 40);
  EXPECT_LE(budget->taken(), kBudget / 4 * 3);
  // The event is lost, not the connection; the server is told there was no
  // room, once.
  EXPECT_TRUE(silent.open());
  EXPECT_TRUE(silent.over(kNoBound));
  EXPECT_TRUE(budget->short_of_room());
  EXPECT_FALSE(budget->short_of_room());

  ipc::ReplyQueue answered(takes_nothing, budget);
  // A 12 KiB reply still fits in the quarter of the budget kept free from events.
  EXPECT_TRUE(answered.push(std::string(12 * 1024, 'r')));
  EXPECT_TRUE(answered.open());
}

}  // namespace
}  // namespace engine::testing
