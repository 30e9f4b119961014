/*
 * Tests bridge method calls over an authenticated connection. The cases cover parameter decoding
 * errors, read methods answering with the engine's own views, methods answering "unsupported", and
 * actions run either through "dispatch" or through a method named by the action's tag. Engine
 * errors pass through unchanged, and a failed action emits no event. Replies are compared with
 * method_error built for id 1, the id each client call uses here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/views/markets.h"
#include "engine/views/snapshot.h"
#include "libs/engine/tests/bridge_fixture.h"

namespace engine::testing {
namespace {

using nlohmann::json;

using BridgeMethods = BridgeTest;

// This is the error reply a bad parameter produces: call id 1, code "invalid_input", and the
// decoder's message.
json invalid_input(std::string_view message) {
  return method_error(1, "invalid_input", message);
}

TEST_F(BridgeMethods, ParametersAreReadInOrderAndTheFirstFailureIsTheReply) {
  struct Case {
    std::string method;
    json params;
    std::string message;
  };
  // Each case fails on one parameter, and the reply names the first failing one in reading order.
  // For example, get_term is given projectId and market but no keywordId, so keywordId's null is
  // what gets reported.
  const std::vector<Case> cases = {
      {"get_board", nullptr, R"(param "projectId": invalid type: null, expected a string)"},
      {"get_board",
       {{"projectId", 7}},
       R"(param "projectId": invalid type: integer `7`, expected a string)"},
      {"get_term",
       {{"projectId", "1"}, {"market", "us"}},
       R"(param "keywordId": invalid type: null, expected a string)"},
      {"get_assistant", json::array({"keywords", "1"}),
       R"(param "scope": invalid type: null, expected string or map)"},
      {"export_data", nullptr, R"(param "format": invalid type: null, expected string or map)"},
      {"import_preview",
       {{"format", "csv"}, {"content", "a,b"}},
       R"(param "fileName": invalid type: null, expected a string)"},
      {"list_markets",
       {{"store", "amazon"}},
       R"(param "store": unknown variant `amazon`, expected `apple` or `google`)"},
      {"export_data",
       {{"format", "pdf"}},
       R"(param "format": unknown variant `pdf`, expected one of `csv`, `xlsx`, `json`)"},
      {"dispatch", nullptr,
       R"(param "action": invalid type: null, expected internally tagged enum Action)"},
  };
  auto client = connect_authenticated();
  for (const Case& c : cases) {
    // The method name is streamed with the check so that a failing case can be identified.
    EXPECT_EQ(client->call(c.method, c.params), invalid_input(c.message)) << c.method;
  }
}

TEST_F(BridgeMethods, ReadMethodsAnswerWithTheEngineRecords) {
  const auto [project, keyword] = add_project_with_keyword("1", "photo editor");
  auto client = connect_authenticated();
  // A method without parameters takes any params.
  const json snapshot = client->call("get_snapshot", "ignored")["result"];
  // The reply must equal the engine's snapshot view serialized directly, and project ids come out
  // as strings.
  EXPECT_EQ(snapshot, views::to_value(*views::get_snapshot(*engine_)));
  EXPECT_EQ(snapshot["projects"][0]["id"], std::to_string(project));
  // The store may be given as a map such as {"google": null}, and it selects Google Play here.
  EXPECT_EQ(client->call("list_markets", {{"store", {{"google", nullptr}}}})["result"],
            views::markets_to_value(views::list_markets(quor_core::Store::Google)));
}

TEST_F(BridgeMethods, MethodsWhoseEngineOperationIsStillToComeAnswerUnsupported) {
  struct Case {
    std::string method;
    json params;
  };
  // Every case passes parameters that decode, so the reply is "unsupported" and not invalid_input;
  // the message quotes the method name.
  const std::vector<Case> cases = {
      {"get_board", {{"projectId", "1"}}},
      {"get_term", {{"projectId", "1"}, {"keywordId", "2"}, {"market", "us"}}},
      {"get_optimizer", {{"projectId", "1"}}},
      {"search_store", {{"store", {{"google", nullptr}}}, {"term", ""}, {"country", "us"}}},
      {"console_apps", {{"store", "apple"}}},
      {"console_accounts", "any params"},
      {"ai_status", nullptr},
      {"popularity_status", nullptr},
      {"next_version", {{"projectId", "1"}}},
      {"list_alerts", nullptr},
      {"mcp_clients", nullptr},
      {"get_assistant", {{"scope", "optimizer"}, {"projectId", "1"}}},
      {"import_preview", {{"format", "astro"}, {"fileName", "f"}, {"content", ""}}},
      {"export_data", {{"format", "xlsx"}, {"projectId", "1"}, {"what", "board"}}},
  };
  auto client = connect_authenticated();
  for (const Case& c : cases) {
    const std::string message = "\"" + c.method + "\" is not supported in this build yet";
    EXPECT_EQ(client->call(c.method, c.params), method_error(1, "unsupported", message));
  }
}

TEST_F(BridgeMethods, ActionsRunThroughDispatchOrAMethodNamedByTheirTag) {
  const auto [project, keyword] = add_project_with_keyword("1", "photo editor");
  const std::string id = std::to_string(keyword);
  auto client = connect_authenticated();
  const json null_result = {{"jsonrpc", "2.0"}, {"id", 1}, {"result", nullptr}};
  // Here the action is an object tagged by "type".
  EXPECT_EQ(client->call("dispatch",
                         {{"action", {{"type", "keyword.hide"}, {"id", id}, {"hidden", true}}}}),
            null_result);
  // Here the action is an array of the tag followed by its fields in order, a form that is also
  // accepted.
  EXPECT_EQ(client->call("dispatch", {{"action", json::array({"keyword.hide", id, false})}}),
            null_result);
  // The name is the tag, whatever "type" the params hold.
  EXPECT_EQ(
      client->call("keyword.hide", {{"type", "project.remove"}, {"id", id}, {"hidden", true}}),
      null_result);
  // updates.check takes no params and emits one UpdateStatus.
  EXPECT_EQ(client->call("updates.check"), null_result);

  // Each of the three keyword.hide calls emits a StateChanged for the keyword's project, in call
  // order, followed by the idle update status.
  const EngineEvent changed = StateChanged::of_projects({&project, 1});
  EXPECT_EQ(drain_events(),
            (std::vector<EngineEvent>{changed, changed, changed, UpdateStatus::idle("0.1.2")}));
}

TEST_F(BridgeMethods, ActionMethodFailuresNameTheMethod) {
  struct Case {
    std::string method;
    json params;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"keyword.hide", json::array({"1", true}), "params must be an object"},
      {"keyword.hide", "text", "params must be an object"},
      {"keyword.hide", nullptr, "keyword.hide: missing field `id`"},
      {"no.such", json::object(),
       "no.such: unknown variant `no.such`, expected one of `project.add`"},
  };
  auto client = connect_authenticated();
  for (const Case& c : cases) {
    const json reply = client->call(c.method, c.params);
    EXPECT_EQ(reply["error"]["data"]["code"], "invalid_input") << c.method;
    // Only a prefix is compared, because the decoder's text can go on, for example with the rest
    // of the variant list.
    EXPECT_TRUE(reply["error"]["message"].get<std::string>().starts_with(c.message))
        << reply.dump();
  }
  // A call that fails to decode runs nothing, so no events are queued.
  EXPECT_TRUE(drain_events().empty());
}

TEST_F(BridgeMethods, EngineFailuresComeBackUnchanged) {
  struct Case {
    std::string method;
    json params;
    json reply;
  };
  // The engine's error code and message reach the client as the reply's error, both through a
  // tag-named method and through dispatch.
  const std::vector<Case> cases = {
      {"keyword.remove", {{"id", "999"}}, method_error(1, "not_found", "keyword 999 not found")},
      {"dispatch",
       {{"action", {{"type", "keyword.remove"}, {"id", "x"}}}},
       method_error(1, "invalid_input", "invalid keyword id \"x\"")},
      {"feedback.send",
       {{"kind", "bug"}, {"message", "it broke"}},
       method_error(1, "unsupported", "feedback is sent by the desktop app")},
  };
  auto client = connect_authenticated();
  for (const Case& c : cases) EXPECT_EQ(client->call(c.method, c.params), c.reply) << c.method;
}

}  // namespace
}  // namespace engine::testing
