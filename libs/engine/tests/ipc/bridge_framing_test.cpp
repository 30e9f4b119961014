#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/ipc/byte_budget.h"
#include "engine/ipc/line_buffer.h"
#include "libs/engine/tests/bridge_fixture.h"

namespace engine::testing {
namespace {

using nlohmann::json;

json parse_error(std::string_view message) {
  return {{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32700}, {"message", message}}}};
}

json ping_reply(const json& id) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", {{"ok", true}, {"version", "0.1.2"}}}};
}

// A ping line of exactly `size` bytes, line feed included, whose id is a
// long text.
std::string ping_line_of_size(std::size_t size) {
  const std::string head = R"({"method":"ping","id":")";
  const std::string tail = "\"}\n";
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

using BridgeFraming = BridgeTest;

TEST_F(BridgeFraming, LinesThatAreNoRequestGetAParseErrorAndTheConnectionGoesOn) {
  struct Case {
    std::string line;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"{}", "missing field `method` at line 1 column 2"},
      {R"({"method":"ping","method":"ping"})", "duplicate field `method` at line 1 column 25"},
      {R"({"id":1,"id":2,"method":"ping"})", "duplicate field `id` at line 1 column 12"},
      {R"({"method":"ping","params":1,"params":2})",
       "duplicate field `params` at line 1 column 36"},
      {R"({"method":7})", "invalid type: integer `7`, expected a string at line 1 column 11"},
      {"{\"method\":", "EOF while parsing a value at line 1 column 10"},
      {R"({"method":"ping"} x)", "trailing characters at line 1 column 19"},
      // A batch is read as the array form of one request, its first element
      // as the id, and fails.
      {R"([{"method":"ping"}])",
       "invalid length 1, expected struct Request with 3 elements at line 1 column 19"},
  };
  auto client = connect();
  for (const Case& c : cases) {
    client->send_raw(c.line + "\n");
    EXPECT_EQ(client->read_json(), parse_error(c.message)) << c.line;
  }
  EXPECT_EQ(client->call("ping", nullptr, 9), ping_reply(9));
}

TEST_F(BridgeFraming, BlankLinesGetNoReplyAndWhiteSpaceAroundARequestIsNoPartOfIt) {
  auto client = connect();
  // CR LF endings, blank and white-space lines (an ideographic space among
  // them), the array form, unknown keys, and a last line without its line
  // feed.
  client->send_raw("\r\n\n   \t\n\xE3\x80\x80\n");
  client->send_raw(" {\"id\":1,\"method\":\"ping\"}\r\n");
  client->send_raw("\n[2,\"ping\"]\r\n");
  client->send_raw(R"({"jsonrpc":"2.0","id":3,"method":"ping","extra":[1]})");
  client->close_sending();
  EXPECT_EQ(client->read_replies(3), (std::vector{ping_reply(1), ping_reply(2), ping_reply(3)}));
  EXPECT_TRUE(client->closed_without_reply());
}

TEST_F(BridgeFraming, AnyIdComesBackUnchangedAndAMissingOneAsNull) {
  auto client = connect();
  for (const json& id : {json::object({{"a", {1, 2}}}), json::array({1, "x"}), json("text"),
                         json(-12.5), json(18446744073709551615u)}) {
    EXPECT_EQ(client->call("ping", nullptr, id), ping_reply(id));
  }
  client->send_raw("{\"method\":\"ping\"}\n");
  EXPECT_EQ(client->read_json(), ping_reply(nullptr));
}

TEST_F(BridgeFraming, ALineOfTheLimitIsReadAndOneByteMoreEndsTheConnection) {
  // Before the token a client may only ping and authenticate: its lines
  // are held to what those need.
  struct Case {
    const char* who;
    bool authenticated;
    std::size_t limit;
  };
  for (const Case& c : {Case{"authenticated", true, ipc::kMaxLineBytes},
                        Case{"not authenticated", false, ipc::kMaxLineBytesBeforeAuth}}) {
    SCOPED_TRACE(c.who);
    auto client = c.authenticated ? connect_authenticated() : connect();
    const std::string at_limit = ping_line_of_size(c.limit);
    client->send_raw(at_limit);
    // The reply is larger than the socket's buffer: it leaves in many
    // writes, and arrives as one line.
    const std::string id = at_limit.substr(23, at_limit.size() - 23 - 3);
    EXPECT_EQ(client->read_json(), ping_reply(id));

    client->send_raw(ping_line_of_size(c.limit + 1));
    EXPECT_EQ(client->read_json(),
              json({{"jsonrpc", "2.0"},
                    {"id", nullptr},
                    {"error", {{"code", -32600}, {"message", "request too large"}}}}));
    EXPECT_TRUE(client->closed_without_reply());
  }
}

TEST_F(BridgeFraming, BytesThatAreNotUtf8EndTheConnectionWithoutAReply) {
  auto client = connect();
  client->send_raw("{\"id\":1,\"method\":\"ping\"}\n{\"id\":2,\"method\":\"\xFF\"}\n");
  // The request before them is still answered.
  EXPECT_EQ(client->read_json(), ping_reply(1));
  EXPECT_TRUE(client->closed_without_reply());
}

const std::string kChunk(64 * 1024, 'x');

TEST(BridgeLineBuffer, ALinesStorageGoesOnceItIsTaken) {
  ipc::LineBuffer lines;
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(lines.append(kChunk));  // 2 MiB, no line feed yet
  EXPECT_FALSE(lines.next());
  ASSERT_TRUE(lines.append("\n{\"a\""));
  auto line = lines.next();
  ASSERT_TRUE(line && std::holds_alternative<ipc::Line>(*line));
  EXPECT_EQ(std::get<ipc::Line>(*line).bytes.size(), 32 * kChunk.size() + 1);
  // The start of the next line keeps a buffer of its own size.
  EXPECT_LT(lines.held_bytes(), 1024u);

  ASSERT_TRUE(lines.append("}\n"));
  line = lines.next();
  ASSERT_TRUE(line && std::holds_alternative<ipc::Line>(*line));
  EXPECT_EQ(std::get<ipc::Line>(*line).bytes, "{\"a\"}\n");
  EXPECT_LE(lines.held_bytes(), sizeof(std::string));  // nothing left, no storage
  EXPECT_GE(lines.most_held_bytes(), 32 * kChunk.size());
}

TEST(BridgeLineBuffer, ItGrowsTowardItsLimitNotPastIt) {
  constexpr std::size_t kLimit = 1024 * 1024;
  ipc::LineBuffer lines(kLimit);
  std::optional<std::variant<ipc::Line, ipc::LineTooLarge>> next;
  while (!(next = lines.next())) ASSERT_TRUE(lines.append(kChunk));
  EXPECT_TRUE(std::holds_alternative<ipc::LineTooLarge>(*next));
  // Doubling would have reached two megabytes.
  EXPECT_LE(lines.held_bytes(), kLimit + kChunk.size() + 64);
}

TEST(BridgeLineBuffer, BytesTheSharedBudgetCannotTakeAreNotAdded) {
  auto budget = std::make_shared<ipc::ByteBudget>(100 * 1024);
  {
    ipc::LineBuffer lines(ipc::kMaxLineBytes, budget);
    ASSERT_TRUE(lines.append(kChunk));
    const std::size_t held = lines.held_bytes();
    EXPECT_EQ(budget->taken(), held);
    EXPECT_FALSE(lines.append(kChunk));
    EXPECT_EQ(lines.held_bytes(), held);
    EXPECT_EQ(budget->taken(), held);
    EXPECT_FALSE(lines.next());
    EXPECT_EQ(lines.rest()->bytes, kChunk);
  }
  EXPECT_EQ(budget->taken(), 0u);
}

}  // namespace
}  // namespace engine::testing
