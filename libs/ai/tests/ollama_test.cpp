/*
 * Tests the Ollama provider against a fake HTTP server. Each test scripts replies with server_.on,
 * builds a provider through the fixture's provider helper, then checks both the result and the
 * requests the server recorded. chat_body parses recorded /api/chat bodies, so a test can compare
 * the JSON the provider sent. The cases cover how the chat body is built, which model is chosen,
 * how replies and errors map to AiError kinds, readiness and sign-in from /api/version, and found
 * installations. They also cover refusing a port held by another user, and the structured
 * completion loop over two scripted replies.
 */
#include "ai/providers/ollama.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "ai/providers/model_server.h"
#include "ai/schema/builders.h"
#include "ai/schema/strip.h"
#include "ai/structured/complete.h"
#include "libs/ai/tests/fake_agent.h"
#include "tests/fakes/closed_port.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"

namespace ai::providers {
namespace {

using nlohmann::json;

// A one-field answer schema whose string is bounded to 5 characters. The chat tests expect the
// server to get it only after strip_schema_keywords has removed that bound.
const json kAnswerSchema = schema::object_schema({{"answer", schema::bounded_string_schema(5)}});

// Status defaults to 200, so error-shaped bodies such as {"error": ...} still arrive as a
// successful HTTP reply.
fakes::Reply json_reply(const json& body, int status = 200) {
  return fakes::Reply(status, body.dump(), {{"Content-Type", "application/json"}});
}

// Shapes a non-streamed chat answer the way the provider reads it: the assistant text sits under
// message.content, with done set to true.
fakes::Reply chat_reply(std::string_view content) {
  return json_reply({{"message", {{"role", "assistant"}, {"content", content}}}, {"done", true}});
}

// Holds a temporary home and a fake server for each test; every request a provider sends lands in
// server_, and tests read it back through requests().
class OllamaProviderTest : public ::testing::Test {
 protected:
  // Only copies the test writes into home_ are found.
  OllamaProvider provider(std::string base, std::optional<std::string> model = std::nullopt,
                          std::optional<std::string> effort = std::nullopt,
                          std::filesystem::path socket_tables = "/proc/net") const {
    // socket_tables defaults to the kernel's /proc/net; the other-user test passes a directory
    // holding its own tcp table instead.
    return OllamaProvider(
        OllamaConfig{.base_address = std::move(base),
                     .model = std::move(model),
                     .effort = std::move(effort),
                     .env = AgentEnv{.path = "", .root = home_.path(), .home = home_.path()},
                     .socket_tables = std::move(socket_tables)},
        model_server_client());
  }

  // Model and effort are left at their defaults, so the provider's settings or the server decide
  // them. The schema is held through a shared const pointer, so copies of the request share one
  // schema.
  CompletionRequest request() const {
    return CompletionRequest{.system = "be brief",
                             .prompt = "what is 2 + 3?",
                             .schema = std::make_shared<const json>(kAnswerSchema)};
  }

  // Skips non-chat paths such as /api/tags and /api/version and keeps arrival order. at() throws
  // when fewer chat calls were made, which fails the test instead of reading past the end.
  json chat_body(std::size_t n = 0) const {
    std::vector<json> bodies;
    for (const auto& r : server_.requests()) {
      if (r.path == "/api/chat") bodies.push_back(json::parse(r.body));
    }
    return bodies.at(n);
  }

  fakes::TempDir home_;
  fakes::FakeServer server_;
};

// The base address ends in a double slash, and the chat must still reach /api/chat. The request's
// effort "high" is expected to be sent as think.
TEST_F(OllamaProviderTest, ChatsWithTheStrippedSchemaAndReadsTheAnswer) {
  server_.on("POST", "/api/chat", {chat_reply(R"({"answer": "5"})")});
  CompletionRequest asked = request();
  asked.effort = "high";

  auto answer = provider(server_.base_url() + "//", "qwen3:8b").complete(asked, {});

  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->text, R"({"answer": "5"})");
  EXPECT_EQ(server_.requests().at(0).header("content-type"), "application/json");
  const json expected = {
      {"format", schema::strip_schema_keywords(kAnswerSchema)},
      {"messages",
       {{{"content", "be brief"}, {"role", "system"}},
        {{"content", "what is 2 + 3?"}, {"role", "user"}}}},
      {"model", "qwen3:8b"},
      {"stream", false},
      {"think", "high"},
  };
  // The parsed comparison shows which member differs. The raw-body comparison after it also pins
  // spacing and member order.
  EXPECT_EQ(chat_body(), expected);
  EXPECT_EQ(server_.requests().at(0).body, expected.dump());  // members in name order
  // Because the bound is not sent, the server can return a too-long answer, which is what the
  // repair test relies on.
  EXPECT_FALSE(chat_body().at("format").at("properties").at("answer").contains("maxLength"));
}

// Three completions trace the order of choice. The request's model wins (mistral). Then the
// configured model (set) is used, with its effort sent as think. An empty request model falls
// through to the server's list.
TEST_F(OllamaProviderTest, TheModelComesFromTheRequestTheSettingsOrTheServersFirst) {
  // The bare string entry is skipped, so the entry holding only model "llama3:8b" is the one
  // expected to be used.
  server_.on("GET", "/api/tags",
             {json_reply({{"models",
                           {"just a string",
                            {{"model", "llama3:8b"}},
                            {{"name", "qwen3:8b"}, {"model", "other"}}}}})});
  server_.on("POST", "/api/chat", {chat_reply("{}")});
  CompletionRequest empty_model = request();
  // An empty model skips the configured "set" too: the test expects the server's llama3:8b for
  // this request.
  empty_model.model = "";
  CompletionRequest named = request();
  named.model = "mistral";

  ASSERT_TRUE(provider(server_.base_url(), "set", "low").complete(named, {}));
  ASSERT_TRUE(provider(server_.base_url(), "set", "low").complete(request(), {}));
  ASSERT_TRUE(provider(server_.base_url(), "set").complete(empty_model, {}));

  EXPECT_EQ(chat_body(0).at("model"), "mistral");
  EXPECT_EQ(chat_body(1).at("model"), "set");
  EXPECT_EQ(chat_body(1).at("think"), "low");
  EXPECT_EQ(chat_body(2).at("model"), "llama3:8b");
  // No effort in the request or the settings, so think is left out rather than sent empty.
  EXPECT_FALSE(chat_body(2).contains("think"));
}

// Each /api/tags entry takes its id and label from name when present, else from model. Non-objects
// and entries with neither are dropped, and every kept model gets the same three efforts.
TEST_F(OllamaProviderTest, ListsModelsByNameThenModel) {
  server_.on(
      "GET", "/api/tags",
      {json_reply({{"models",
                    {"skipped", {{"name", "a"}, {"model", "b"}}, {{"model", "c"}}, {{"x", 1}}}}})});

  auto models = provider(server_.base_url()).models({});

  ASSERT_TRUE(models) << models.error();
  const std::vector<std::string> efforts = {"low", "medium", "high"};
  // Traced: {"name":"a","model":"b"} gives a, {"model":"c"} gives c, while "skipped" and {"x":1}
  // give nothing.
  EXPECT_EQ(*models, (std::vector<ModelInfo>{{"a", "a", efforts}, {"c", "c", efforts}}));
}

// Neither the request nor the settings name a model and the tags list is empty, so the error
// suggests a pull command.
TEST_F(OllamaProviderTest, NoModelAnywhereFailsBeforeAnyChat) {
  server_.on("GET", "/api/tags", {json_reply({{"models", json::array()}})});

  auto answer = provider(server_.base_url()).complete(request(), {});

  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), AiError("no models downloaded yet; run `ollama pull qwen3:8b`",
                                    AiProviderId::Ollama, AiErrorKind::Failed));
  // Checks every recorded path, so even one /api/chat call fails the test.
  for (const auto& r : server_.requests()) EXPECT_NE(r.path, "/api/chat");
}

// A 404 becomes a not-downloaded message naming model m, with the body in parentheses. Other HTTP
// failures carry the status text and body. A string error member becomes the detail. A non-string
// error, or a reply with no message, gives an empty answer rather than a failure.
TEST_F(OllamaProviderTest, ChatRepliesThatAreNotAnAnswer) {
  struct Case {
    fakes::Reply reply;
    std::expected<std::string, AiError> result;
  };
  const auto failed = [](std::string detail) {
    return std::unexpected(AiError(detail, AiProviderId::Ollama, AiErrorKind::Failed));
  };
  const std::vector<Case> cases = {
      {fakes::Reply(404, "Model Not Found"),
       failed("model `m` is not downloaded; run `ollama pull m` (Model Not Found)")},
      {fakes::Reply(500, "boom"), failed("HTTP 500 Internal Server Error: boom")},
      {json_reply({{"error", "out of memory"}}), failed("out of memory")},
      {json_reply({{"error", {{"code", 1}}}, {"done", true}}), ""},
      {json_reply({{"done", true}}), ""},
  };
  for (const Case& c : cases) {
    // Registers this case's single reply before its own completion.
    server_.on("POST", "/api/chat", {c.reply});
    auto answer = provider(server_.base_url(), "m").complete(request(), {});
    if (c.result) {
      ASSERT_TRUE(answer) << c.reply.body;
      EXPECT_EQ(answer->text, *c.result);
    } else {
      EXPECT_EQ(answer, std::unexpected(c.result.error())) << c.reply.body;
    }
  }
}

// The same non-JSON body is InvalidOutput as a chat envelope but Failed from a plain GET such as
// /api/version, and the two detail prefixes differ.
TEST_F(OllamaProviderTest, NonJsonIsInvalidOutputForAChatButFailedForAGet) {
  server_.on("POST", "/api/chat", {fakes::Reply(200, "<html>")});
  server_.on("GET", "/api/version", {fakes::Reply(200, "<html>")});
  const OllamaProvider ollama = provider(server_.base_url(), "m");

  auto chat = ollama.complete(request(), {});
  ASSERT_FALSE(chat);
  EXPECT_EQ(chat.error().kind(), AiErrorKind::InvalidOutput);
  EXPECT_TRUE(chat.error().detail().starts_with("bad JSON envelope: ")) << chat.error().detail();

  auto status = ollama.sign_in_status({});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind(), AiErrorKind::Failed);
  EXPECT_TRUE(status.error().detail().starts_with("bad JSON: ")) << status.error().detail();
}

// 50,000 nested brackets make the parser stop at its depth limit. The test pins the parser's exact
// message and the InvalidOutput kind.
TEST_F(OllamaProviderTest, AReplyNestedTooDeepIsBadJson) {
  server_.on("POST", "/api/chat",
             {fakes::Reply(200, std::string(50'000, '[') + std::string(50'000, ']'))});
  auto chat = provider(server_.base_url(), "m").complete(request(), {});
  ASSERT_FALSE(chat);
  EXPECT_EQ(chat.error(), AiError("bad JSON envelope: recursion limit exceeded at line 1 column 65",
                                  AiProviderId::Ollama, AiErrorKind::InvalidOutput));
}

// A reachable /api/version is enough to be ready and signed in as a local server. chosen is
// expected to stay false.
TEST_F(OllamaProviderTest, ARunningServerIsSignedInAndReady) {
  server_.on("GET", "/api/version", {json_reply({{"version", "0.5.1"}})});
  const OllamaProvider ollama = provider(server_.base_url());

  const ProviderReadiness readiness = ollama.resolve_installation({});
  EXPECT_TRUE(readiness.ready);
  EXPECT_FALSE(readiness.chosen);
  EXPECT_EQ(readiness.sign_in, (SignInStatus{.account = "local server 0.5.1",
                                             .detail = std::nullopt,
                                             .signed_in = true,
                                             .method = SignInMethod::LocalServer}));

  // A version reply with no version member still signs in, labelled unknown.
  server_.on("GET", "/api/version", {json_reply(json::object())});
  EXPECT_EQ(ollama.sign_in_status({})->account, "local server unknown");
}

// A fake ollama placed in the temp home's .local/bin is found as a CommonDir copy. Its version
// comes from the server, not from the program's echo 9. It is nullopt when the port is closed.
TEST_F(OllamaProviderTest, FoundCopiesCarryTheServersVersion) {
  const auto program = testing::write_fake_agent(home_.path() / ".local/bin/ollama", "echo 9");
  server_.on("GET", "/api/version", {json_reply({{"version", "0.5.1"}})});

  EXPECT_EQ(provider(server_.base_url()).installations(),
            (std::vector<FoundInstallation>{{program, "0.5.1", AiInstallSource::CommonDir}}));
  fakes::ClosedPort closed;
  EXPECT_EQ(provider(closed.base_url()).installations(),
            (std::vector<FoundInstallation>{{program, std::nullopt, AiInstallSource::CommonDir}}));
}

// With nothing listening, each entry point reports NotInstalled even though model m is configured.
// No copy was written into home, so none is listed.
TEST_F(OllamaProviderTest, AStoppedServerIsNotInstalledEverywhere) {
  fakes::ClosedPort closed;
  const OllamaProvider ollama = provider(closed.base_url(), "m");

  const ProviderReadiness readiness = ollama.resolve_installation({});
  EXPECT_FALSE(readiness.ready);
  ASSERT_TRUE(readiness.problem);
  EXPECT_EQ(readiness.problem->message, "Ollama isn't installed or isn't running.");
  EXPECT_EQ(ollama.models({}).error().kind(), AiErrorKind::NotInstalled);
  EXPECT_EQ(ollama.complete(request(), {}).error().kind(), AiErrorKind::NotInstalled);
  EXPECT_TRUE(ollama.installations().empty());
}

// The provider reads the tcp table under socket_tables to learn who holds the port. A table naming
// another uid makes it refuse before sending anything, sign-in included.
TEST_F(OllamaProviderTest, AServerAnotherUserRunsOnThePortIsSentNothing) {
  server_.on("POST", "/api/chat", {chat_reply(R"({"answer": "5"})")});
  server_.on("GET", "/api/version", {json_reply({{"version", "0.5.1"}})});
  // The kernel's table as it would read with the port held by user 4242
  // (the fake server stands in for that user's server).
  fakes::TempDir tables;
  // The port is written as four uppercase hex digits in the local address column, and the uid
  // column holds 4242.
  std::ofstream(tables.path() / "tcp") << fmt::format(
      "  sl  local_address rem_address   st\n"
      "   0: 0100007F:{:04X} 00000000:0000 0A 00000000:00000000 00:00000000 00000000  4242 0 1\n",
      server_.port());
  const OllamaProvider ollama = provider(server_.base_url(), "m", std::nullopt, tables.path());

  const auto refused = ollama.complete(request(), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), AiErrorKind::NotInstalled);
  EXPECT_EQ(refused.error().detail(),
            fmt::format("the server on port {} is run by another user of this computer, so "
                        "nothing is sent to it; start Ollama under your own account",
                        server_.port()));
  EXPECT_EQ(ollama.sign_in_status({}).error().kind(), AiErrorKind::NotInstalled);
  // Not even /api/version reached the server.
  EXPECT_TRUE(server_.requests().empty());

  // Tables that cannot be read leave it unknown, which is refused too.
  const auto unknown = provider(server_.base_url(), "m", std::nullopt, tables.path() / "none")
                           .complete(request(), {});
  EXPECT_EQ(unknown.error().kind(), AiErrorKind::NotInstalled);
  // The unknown-owner case also sent nothing.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(OllamaProviderTest, AnswersAStructuredRequestAfterOneRepair) {
  // The server ignores the length limit that the schema it got no longer has.
  server_.on(
      "POST", "/api/chat",
      {chat_reply(R"({"answer": "five!!"})"), chat_reply("```json\n{\"answer\": \"5\"}\n```")});

  // complete_structured checks the first answer against the full schema and finds "five!!" longer
  // than 5, so it asks again. The fenced JSON in the second reply is then accepted as
  // {"answer":"5"}.
  auto answer = structured::complete_structured(provider(server_.base_url(), "m"), request(), {});

  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, (json{{"answer", "5"}}));
  // The second chat's second message quotes the rejected answer back to the model.
  EXPECT_NE(chat_body(1).at("messages").at(1).at("content").get<std::string>().find("five!!"),
            std::string::npos);
}

}  // namespace
}  // namespace ai::providers
