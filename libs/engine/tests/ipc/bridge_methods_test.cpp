/*
 * Drives the bridge's methods end to end through an authenticated client. Whole replies are
 * compared with method_error texts or with what the engine's view functions return for the same
 * records, and several are checked against the API declarations. Cases cover the order of
 * parameter checks, read methods, and optimizer and keyword actions reached through dispatch or
 * through their own method names. They also cover alerts, popularity status, the command table and
 * engine errors passed through unchanged. BridgeMethods seeds records by writing straight to the
 * engine's database under its lock.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/commands/command_table.h"
#include "engine/views/board.h"
#include "engine/views/board_json.h"
#include "engine/views/markets.h"
#include "engine/views/optimizer_view.h"
#include "engine/views/snapshot.h"
#include "engine/views/term.h"
#include "libs/engine/tests/api_decl_json.h"
#include "libs/engine/tests/bridge_fixture.h"
#include "libs/storage/tests/test_sql.h"
#include "quor-core/time.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/settings.h"
#include "storage/repos/terms.h"

namespace engine::testing {
namespace {

using nlohmann::json;

class BridgeMethods : public BridgeTest {
 protected:
  // Runs `step` on the engine's connection.
  template <typename Step>
  void write(Step step) {
    // Holds the engine's database lock for the whole step. step gets the connection and returns a
    // result carrying an error message. A failed ASSERT here returns from this helper only, so the
    // test goes on.
    auto lock = engine_->db().lock();
    ASSERT_TRUE(lock);
    auto done = step(**lock);
    ASSERT_TRUE(done) << done.error().message();
  }

  // A rank alert of the keyword in "us" on `day`, created at `created`
  // (Unix milliseconds).
  void add_alert(std::int64_t keyword, std::string_view day, std::int64_t created,
                 std::optional<std::int64_t> from, std::int64_t to) {
    // INSERT ... SELECT takes project_id from the keyword's row, so an unknown keyword id inserts
    // no row. Bindings go in order: ?1 keyword, ?2 day, ?3 from_rank, ?4 to_rank, ?5 created_at.
    // An empty from shows up as null in the reply.
    write([&](storage::Connection& conn) {
      return storage::testing::test_sql(conn).execute(
          "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, from_rank, "
          "to_rank, created_at) SELECT project_id, id, 'us', 'photo editor', ?2, ?3, ?4, ?5 "
          "FROM keywords WHERE id = ?1",
          keyword, std::string(day), from, to, created);
    });
  }
};

// Every call in these tests carries id 1, so the expected errors are built with id 1.
json invalid_input(std::string_view message) {
  return method_error(1, "invalid_input", message);
}

TEST_F(BridgeMethods, ParametersAreReadInOrderAndTheFirstFailureIsTheReply) {
  struct Case {
    std::string method;
    json params;
    std::string message;
  };
  // Each message names the first parameter that fails, in the order the method reads them. For
  // example, get_term with projectId and market but no keywordId fails on keywordId, although
  // market is valid. Null params fail on the first required field, and a bad enum value lists the
  // accepted variants.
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
    EXPECT_EQ(client->call(c.method, c.params), invalid_input(c.message)) << c.method;
  }
}

TEST_F(BridgeMethods, ReadMethodsAnswerWithTheEngineRecords) {
  const auto [project, keyword] = add_project_with_keyword("1", "photo editor");
  write([&](storage::Connection& conn) {
    return storage::repos::replace_project_markets(conn, project, std::vector<std::string>{"us"});
  });
  write([&](storage::Connection& conn) {
    return storage::repos::upsert_term(conn, keyword, "us", "photo editor",
                                       storage::repos::TermSource::Verbatim, clock_->now());
  });
  const std::string p = std::to_string(project);
  const std::string k = std::to_string(keyword);
  auto client = connect_authenticated();
  // A method without parameters takes any params.
  const json snapshot = client->call("get_snapshot", "ignored")["result"];
  EXPECT_EQ(snapshot, views::to_value(*views::get_snapshot(*engine_)));
  EXPECT_EQ(snapshot["projects"][0]["id"], p);
  // store is given in map form, a key with a null value, rather than as a bare string.
  EXPECT_EQ(client->call("list_markets", {{"store", {{"google", nullptr}}}})["result"],
            views::markets_to_value(views::list_markets(quor_core::Store::Google)));

  const auto board = views::get_board(*engine_, p);
  ASSERT_TRUE(board) << board.error().message;
  const json board_reply = client->call("get_board", {{"projectId", p}})["result"];
  EXPECT_EQ(board_reply, nlohmann::json::parse(views::board_json_text(*board)));
  // matches_declaration checks the reply's shape against the declared API type.
  EXPECT_TRUE(api::matches_declaration("Board", board_reply));
  const auto term = views::get_term(*engine_, p, k, "us");
  ASSERT_TRUE(term) << term.error().message;
  const json term_reply =
      client->call("get_term", {{"projectId", p}, {"keywordId", k}, {"market", " US"}})["result"];
  EXPECT_EQ(term_reply, views::to_value(*term));
  EXPECT_TRUE(api::matches_declaration("TermDetail", term_reply));
}

// An agent edits the optimizer through the action methods and reads it back.
TEST_F(BridgeMethods, TheOptimizerIsEditedAndReadOverTheBridge) {
  const std::string p = std::to_string(add_project_with_keyword("1", "photo editor").first);
  auto client = connect_authenticated();
  // Action methods answer with a null result.
  const json null_result = {{"jsonrpc", "2.0"}, {"id", 1}, {"result", nullptr}};
  EXPECT_EQ(
      client->call("optimizer.option.add",
                   {{"projectId", p}, {"listing", {{"locale", "de-DE"}, {"title", "Focus"}}}}),
      null_result);
  // An empty corePhrases list is refused, since 1 to 4 phrases are required.
  EXPECT_EQ(client->call("optimizer.choose",
                         {{"projectId", p}, {"optionId", "opt-1"}, {"corePhrases", json::array()}}),
            method_error(1, "invalid_input", "pick between 1 and 4 core phrases"));
  // The same choice through dispatch succeeds. The phrase " Focus " is stored trimmed and
  // lowercased, as corePhrases shows below.
  EXPECT_EQ(client->call("dispatch", {{"action",
                                       {{"type", "optimizer.choose"},
                                        {"projectId", p},
                                        {"optionId", "opt-1"},
                                        {"corePhrases", {" Focus "}}}}}),
            null_result);

  const json reply = client->call("get_optimizer", {{"projectId", p}})["result"];
  EXPECT_EQ(reply, workflows::optimizer::to_value(*views::get_optimizer(*engine_, p)));
  EXPECT_EQ(reply["step"], "chosen");
  EXPECT_EQ(reply["options"][0]["listing"]["locale"], "en-US");
  EXPECT_EQ(reply["corePhrases"], json({"focus"}));
  EXPECT_TRUE(api::matches_declaration("OptimizerState", reply));
}

TEST_F(BridgeMethods, ListAlertsShowsTheNewestAlertsSinceTheLastClear) {
  const auto [project, keyword] = add_project_with_keyword("1", "photo editor");
  // This alert is created exactly at the clear time and so stays hidden: only alerts after the
  // clear are listed. The reply's at comes from created_at, not day. 1'700'000'002'000 ms is
  // 2023-11-14T22:13:22Z, and alert 2's at also falls on the 14th although its day is the 13th.
  add_alert(keyword, "2023-11-12", 1'700'000'000'000, 3, 1);  // at the clear: hidden
  add_alert(keyword, "2023-11-13", 1'700'000'001'000, std::nullopt, 9);
  add_alert(keyword, "2023-11-14", 1'700'000'002'000, 4, 12);
  write([&](storage::Connection& conn) {
    return storage::repos::write_setting_time(conn, storage::repos::kAlertsClearedAtKey,
                                              quor_core::from_unix_millis(1'700'000'000'000),
                                              clock_->now());
  });
  const json alerts = connect_authenticated()->call("list_alerts", "any params")["result"];
  const std::string p = std::to_string(project);
  // Listed newest first, with ids as strings.
  EXPECT_EQ(alerts, json::parse(R"([
      {"id": "3", "projectId": ")" +
                                p + R"(", "keyword": "photo editor", "market": "us",
       "from": 4, "to": 12, "at": "2023-11-14T22:13:22Z", "read": false},
      {"id": "2", "projectId": ")" +
                                p + R"(", "keyword": "photo editor", "market": "us",
       "from": null, "to": 9, "at": "2023-11-14T22:13:21Z", "read": false}])"));
  EXPECT_TRUE(api::matches_declaration("Array<RankAlert>", alerts));
}

TEST_F(BridgeMethods, PopularityStatusNamesEverySourceEvenWithNothingConnected) {
  const json statuses = connect_authenticated()->call("popularity_status")["result"];
  // Each of the three sources is listed in a fixed order. With none set up, connected is false and
  // account, fetch time and error are null.
  EXPECT_EQ(statuses, json::parse(R"json([
      {"source": "apple_ads", "store": "apple", "label": "Apple Ads popularity",
       "connected": false, "account": null, "lastFetchedAt": null, "error": null,
       "unservedMarkets": []},
      {"source": "google_ads_planner", "store": "google",
       "label": "Google Ads (web search demand)", "connected": false, "account": null,
       "lastFetchedAt": null, "error": null, "unservedMarkets": []},
      {"source": "imported", "store": null, "label": "Imported file", "connected": false,
       "account": null, "lastFetchedAt": null, "error": null, "unservedMarkets": []}])json"));
  EXPECT_TRUE(api::matches_declaration("Array<PopularityProviderStatus>", statuses));
}

// Agents are offered only what runs: every bridge method has its engine
// operation.
TEST_F(BridgeMethods, EveryMethodHasItsEngineOperation) {
  // Each name offered to agents must resolve to a command with a non-null call.
  for (const std::string_view method : commands::bridge_method_names()) {
    const commands::Command* command = commands::find_bridge_command(method);
    ASSERT_NE(command, nullptr) << method;
    EXPECT_NE(command->call, nullptr) << method;
  }
}

TEST_F(BridgeMethods, ActionsRunThroughDispatchOrAMethodNamedByTheirTag) {
  const auto [project, keyword] = add_project_with_keyword("1", "photo editor");
  const std::string id = std::to_string(keyword);
  auto client = connect_authenticated();
  const json null_result = {{"jsonrpc", "2.0"}, {"id", 1}, {"result", nullptr}};
  EXPECT_EQ(client->call("dispatch",
                         {{"action", {{"type", "keyword.hide"}, {"id", id}, {"hidden", true}}}}),
            null_result);
  // Array form of the action: the tag first, then its fields, id and hidden.
  EXPECT_EQ(client->call("dispatch", {{"action", json::array({"keyword.hide", id, false})}}),
            null_result);
  // The name is the tag, whatever "type" the params hold.
  EXPECT_EQ(
      client->call("keyword.hide", {{"type", "project.remove"}, {"id", id}, {"hidden", true}}),
      null_result);
  EXPECT_EQ(client->call("updates.check"), null_result);

  // Three StateChanged events for the one project, one per keyword.hide call, followed by the
  // status from updates.check.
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
  // A named action method needs object params, unlike dispatch, which also takes the array form.
  // Other failures start with the method name. starts_with is used because the unknown-variant
  // message goes on to list the variants.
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
    EXPECT_TRUE(reply["error"]["message"].get<std::string>().starts_with(c.message))
        << reply.dump();
  }
  // Refused actions emit no event.
  EXPECT_TRUE(drain_events().empty());
}

TEST_F(BridgeMethods, EngineFailuresComeBackUnchanged) {
  struct Case {
    std::string method;
    json params;
    json reply;
  };
  // Engine errors keep their code and message: an id that is not a number gives invalid_input, an
  // unknown one gives not_found.
  const std::vector<Case> cases = {
      {"keyword.remove", {{"id", "999"}}, method_error(1, "not_found", "keyword 999 not found")},
      {"dispatch",
       {{"action", {{"type", "keyword.remove"}, {"id", "x"}}}},
       method_error(1, "invalid_input", "invalid keyword id \"x\"")},
      {"get_board", {{"projectId", "999"}}, method_error(1, "not_found", "project 999 not found")},
      {"get_term",
       {{"projectId", "x"}, {"keywordId", "1"}, {"market", "us"}},
       method_error(1, "invalid_input", "invalid project id \"x\"")},
      // An agent's feedback waits for the user's yes, which a host without
      // a window cannot give.
      {"feedback.send",
       {{"kind", "bug"}, {"message", "it broke"}},
       method_error(1, "not_approved",
                    "the user did not allow sending this feedback in the app; nothing was sent")},
  };
  auto client = connect_authenticated();
  for (const Case& c : cases) EXPECT_EQ(client->call(c.method, c.params), c.reply) << c.method;
}

}  // namespace
}  // namespace engine::testing
