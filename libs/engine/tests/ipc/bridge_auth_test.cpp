/*
 * Tests the bridge's token gate over real connections: a fresh connection and an authenticated one
 * send the same calls side by side, and only ping and auth answer before a good token, while a
 * missing, malformed or wrong token is refused as a bad token on both. It also checks that each
 * new connection starts without the token and that the methods helper lists actions, commands and
 * helpers in a fixed order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/api/action.h"
#include "libs/engine/tests/bridge_fixture.h"

namespace engine::testing {
namespace {

using nlohmann::json;

using BridgeAuth = BridgeTest;

// A JSON-RPC success reply with id 1, the id call() gives a request when none is passed.
json result(const json& value) {
  return {{"jsonrpc", "2.0"}, {"id", 1}, {"result", value}};
}

// Each case holds the expected reply for the connection without the token and for the
// authenticated one.
TEST_F(BridgeAuth, OnlyPingAndAuthAnswerBeforeTheToken) {
  struct Case {
    std::string method;
    json params;
    json before;  // the reply before a good auth
    json after;   // and after it
  };
  const auto [project, keyword] = add_project_with_keyword("1", "photo editor");
  const json hide = {{"id", std::to_string(keyword)}, {"hidden", true}};
  const json ok = result({{"ok", true}});
  const json ping = result({{"ok", true}, {"version", "0.1.2"}});
  const json first = method_error(1, "unauthorized", "send auth first");
  const json bad_token = method_error(1, "unauthorized", "bad token");
  // The token with its letters upper-cased, which must be refused like any other mismatch.
  const std::string upper = [&] {
    std::string text = token();
    std::ranges::transform(text, text.begin(), ::toupper);
    return text;
  }();
  const std::vector<Case> cases = {
      {"ping", nullptr, ping, ping},
      {"auth", json::object(), bad_token, bad_token},
      {"auth", nullptr, bad_token, bad_token},
      {"auth", json::array({token()}), bad_token, bad_token},
      {"auth", {{"token", 12}}, bad_token, bad_token},
      {"auth", {{"token", upper}}, bad_token, bad_token},
      {"auth", {{"token", token() + "0"}}, bad_token, bad_token},
      // Before subscribe: its event would come among the replies.
      {"keyword.hide", hide, first, result(nullptr)},
      {"subscribe", nullptr, first, ok},
      {"wait", {{"timeoutMs", 0}}, first, result({{"idle", true}, {"jobs", json::array()}})},
      {"update_status", nullptr, first,
       result({{"state", "idle"},
               {"current", "0.1.2"},
               {"latest", nullptr},
               {"notes", nullptr},
               {"progress", nullptr},
               {"error", nullptr}})},
      {"PING", nullptr, first, method_error(1, "not_found", "unknown method \"PING\"")},
      {"", nullptr, first, method_error(1, "not_found", "unknown method \"\"")},
  };
  auto fresh = connect();
  auto authenticated = connect_authenticated();
  // Both connections get each case in turn, so a refused auth on the authenticated connection must
  // leave its earlier good auth in force.
  for (const Case& c : cases) {
    EXPECT_EQ(fresh->call(c.method, c.params), c.before) << c.method << " " << c.params;
    EXPECT_EQ(authenticated->call(c.method, c.params), c.after) << c.method << " " << c.params;
  }
  // Failed auths left the one connection open and the other authenticated.
  EXPECT_EQ(fresh->call("methods"), first);
  EXPECT_EQ(authenticated->call("subscribe"), ok);
  // Only the authenticated connection's action ran.
  EXPECT_EQ(drain_events(), std::vector<EngineEvent>{StateChanged::of_projects({&project, 1})});
}

TEST_F(BridgeAuth, ANewConnectionStartsWithoutTheToken) {
  connect_authenticated();
  // The token sent on the earlier connection does not carry over to this one.
  EXPECT_EQ(connect()->call("methods"), method_error(1, "unauthorized", "send auth first"));
}

TEST_F(BridgeAuth, MethodsListsEveryActionCommandAndHelperInOrder) {
  const json reply = connect_authenticated()->call("methods")["result"];
  // The expected action list is taken from api::kActionTags, so it follows that array's order.
  std::vector<std::string> actions(api::kActionTags.begin(), api::kActionTags.end());
  EXPECT_EQ(reply["actions"], actions);
  EXPECT_EQ(reply["commands"],
            json({"get_snapshot", "get_board", "get_term", "get_optimizer", "list_markets",
                  "search_store", "console_apps", "console_accounts", "ai_status",
                  "popularity_status", "next_version", "list_alerts", "mcp_clients",
                  "get_assistant", "update_status", "import_preview", "export_data", "dispatch"}));
  EXPECT_EQ(reply["helpers"], json({"ping", "auth", "wait", "subscribe", "methods"}));
}

}  // namespace
}  // namespace engine::testing
