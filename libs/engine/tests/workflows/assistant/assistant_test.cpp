// The assistant: its stored change records, a turn against a scripted
// agent, applying, dismissing and clearing through the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/action_reader.h"
#include "engine/dispatch/dispatch.h"
#include "engine/settings/settings_storage.h"
#include "engine/views/assistant_thread.h"
#include "engine/workflows/assistant/apply.h"
#include "engine/workflows/assistant/changes.h"
#include "engine/workflows/assistant/turn.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/api_decl_json.h"
#include "libs/engine/tests/jobs_fixture.h"
#include "libs/engine/tests/scripted_ai_provider.h"
#include "storage/repos/chat_messages.h"
#include "storage/repos/jobs.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/snapshots.h"
#include "storage/repos/terms.h"

namespace engine::jobs::testing {
namespace {

namespace repos = storage::repos;
namespace assistant = workflows::assistant;
using assistant::ChangeStatus;
using assistant::Stored;
using assistant::StoredChange;
using AgentId = ai::AiProviderId;
using nlohmann::json;
using storage::testing::ok;

// The record deliberately holds a repeated keyword and a change with no status and an empty
// action, so the round trip must keep duplicates, order and absent values.
TEST(AssistantRecords, WrittenRecordsReadBackEqual) {
  const Stored stored{
      .keywords = {"rain", "rain"},
      .changes = {
          {.id = "c0",
           .label = "Add rain",
           .applied = false,
           .status = ChangeStatus::Proposed,
           .action = assistant::AddKeywords{{{"rain"}}}},
          {.id = "c1", .label = "Old", .applied = true, .status = {}, .action = {}},
          {.id = "c2",
           .label = "Set 1 phrase(s)",
           .applied = false,
           .status = ChangeStatus::Failed,
           .action = assistant::SetPhrases{{{"rain", "de", "regen"}}}},
          {.id = "c3",
           .label = "Edit title of Option A",
           .applied = true,
           .status = ChangeStatus::Applied,
           .action = assistant::EditOption{
               .option_index = 2, .field = quor_core::ListingField::Subtitle, .value = "Calm"}}}};
  const std::string text = assistant::encode_stored_changes(stored);
  // The first space in the encoded text must be the one inside "Add rain", three characters after
  // where that label starts. This shows the encoder puts no spaces between JSON tokens.
  EXPECT_EQ(text.find(' '), text.find("Add rain") + 3) << "compact: " << text;
  // Decoding gives back a record equal to the original, including both "rain" keywords in their
  // order.
  EXPECT_EQ(assistant::decode_stored_changes(text), stored);
}

TEST(AssistantRecords, AnyFaultHidesTheWholeRecord) {
  struct Case {
    std::string name;
    std::string text;
    bool reads;
  };
  // The cases pin the decoder's rules. The action type may follow the other members. Unknown
  // top-level members are skipped. "keywords" is required, and a rename needs "to". option_index
  // must be a non-negative whole number. Field names are case-sensitive ("Title" fails). Unknown
  // kinds and statuses fail, as does any text after the value.
  const std::vector<Case> cases = {
      {"type after the members",
       R"({"keywords":[],"changes":[{"id":"c0","label":"x","action":{"keywords":["a"],"type":"run_check"}}]})",
       true},
      {"unknown members skipped", R"({"keywords":[],"changes":[],"more":{"a":1}})", true},
      {"no keywords", R"({"changes":[]})", false},
      {"rename without to",
       R"({"keywords":[],"changes":[{"id":"c0","label":"x","action":{"type":"rename_keyword","from":"a"}}]})",
       false},
      {"negative option index",
       R"({"keywords":[],"changes":[{"id":"c0","label":"x","action":{"type":"edit_option","option_index":-1,"field":"title","value":""}}]})",
       false},
      {"fractional option index",
       R"({"keywords":[],"changes":[{"id":"c0","label":"x","action":{"type":"edit_option","option_index":1.5,"field":"title","value":""}}]})",
       false},
      {"unknown field",
       R"({"keywords":[],"changes":[{"id":"c0","label":"x","action":{"type":"edit_option","option_index":1,"field":"Title","value":""}}]})",
       false},
      {"unknown kind",
       R"({"keywords":[],"changes":[{"id":"c0","label":"x","action":{"type":"publish"}}]})", false},
      {"unknown status", R"({"keywords":[],"changes":[{"id":"c0","label":"x","status":"done"}]})",
       false},
      {"text after the value", R"({"keywords":[],"changes":[]} x)", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assistant::decode_stored_changes(c.text).has_value(), c.reads) << c.name;
  }
  // A change carrying only id and label still reads.
  const auto bare =
      assistant::decode_stored_changes(R"({"keywords":["k"],"changes":[{"id":"c0","label":"x"}]})");
  ASSERT_TRUE(bare);
  // A missing "applied" reads as false, and a missing status stays empty rather than defaulting to
  // Proposed.
  EXPECT_FALSE(bare->changes[0].applied);
  EXPECT_FALSE(bare->changes[0].status);
}

TEST(AssistantRecords, FindsChangesInRequestOrderAndNamesTheFirstMissingOne) {
  const Stored stored{.keywords = {},
                      .changes = {{"c1", "a", false, {}, {}}, {"c2", "b", false, {}, {}}}};
  const std::vector<std::string> repeated = {"c2", "c1", "c2"};
  // Indices follow the request order, and a repeated id yields its index again. Here "c2", "c1",
  // "c2" gives 1, 0, 1.
  EXPECT_EQ(assistant::find_stored_change(stored, repeated), (std::vector<std::size_t>{1, 0, 1}));
  const std::vector<std::string> missing = {"c2", "c9", "C1"};
  const auto found = assistant::find_stored_change(stored, missing);
  ASSERT_FALSE(found);
  // Lookup is case-sensitive, so "C1" is also missing. Only the first miss in request order, "c9",
  // is named.
  EXPECT_EQ(found.error().message, "change c9 not found");
}

TEST(AssistantRecords, OnlyTheKindsAChangeStandsForMayRun) {
  // Only keyword.add, keyword.hide, check.run and project.markets may run from a change. Removing
  // projects, publishing, importing, applying assistant changes and saving settings are refused.
  const std::vector<std::pair<json, bool>> cases = {
      {{{"type", "keyword.add"},
        {"projectId", "1"},
        {"label", "a"},
        {"localize", true},
        {"section", "idea"}},
       true},
      {{{"type", "keyword.hide"}, {"id", "1"}, {"hidden", true}}, true},
      {{{"type", "check.run"}, {"projectId", "1"}}, true},
      {{{"type", "project.markets"}, {"id", "1"}, {"markets", {"us"}}}, true},
      {{{"type", "project.remove"}, {"id", "1"}}, false},
      {{{"type", "optimizer.publish"}, {"projectId", "1"}}, false},
      {{{"type", "import.file"}, {"path", "/tmp/a.csv"}, {"format", "astro"}}, false},
      {{{"type", "assistant.apply"}, {"projectId", "1"}, {"messageId", "1"}}, false},
      {{{"type", "settings.save"}, {"settings", json::object()}}, false},
  };
  for (const auto& [value, allowed] : cases) {
    const auto action = api::read_action(value);
    // Every value must parse as an action, so a false result comes from assistant_may_run and not
    // from the reader.
    ASSERT_TRUE(action) << value.dump() << ": " << action.error();
    EXPECT_EQ(assistant::assistant_may_run(*action), allowed) << value.dump();
  }
}

// An action of the answer, every member present as the schema asks.
json wire_action(const std::string& type, std::vector<std::string> keywords = {},
                 std::int64_t option_index = -1, const std::string& field = "",
                 const std::string& value = "") {
  // The schema requires every member on every action, so members a kind does not use are filled
  // with empty strings, empty arrays, and -1 for option_index.
  return {{"type", type},
          {"keywords", keywords},
          {"from", ""},
          {"to", ""},
          {"phrases", json::array()},
          {"countries", json::array()},
          {"option_index", option_index},
          {"field", field},
          {"value", value}};
}

class AssistantTest : public JobsTest {
 protected:
  AssistantTest() {
    // The scripted agents must be installed before restart so the restarted engine uses them.
    // Codex is then reported as installed, and the settings select it with fallback off, so every
    // turn reaches this one scripted agent.
    ai_providers_override_ = agents_.maker();
    restart();
    agent().found = {{.path = "/usr/bin/codex"}};
    EXPECT_TRUE(settings::settings_save(
        engine_->db(), {{"aiProvider", "codex"}, {"aiFallback", false}}, clock_->now()));
    // The project has markets us and de and tracks "sleep" and "white noise" in us. Later tests
    // count on these two keywords.
    project_ = add_project({"us", "de"}, {{"us", "sleep"}, {"us", "white noise"}});
    id_ = std::to_string(project_);
  }

  engine::testing::ScriptedAiProvider& agent() { return agents_[AgentId::Codex]; }

  std::expected<void, ApiError> dispatch(const json& value) {
    // A parse failure is recorded as a test failure before dispatch. The action then goes through
    // the same dispatcher the app uses.
    auto action = api::read_action(value);
    EXPECT_TRUE(action) << action.error();
    return dispatch_action(*engine_, std::move(*action), false, {});
  }

  // The assistant turn's job, claimed as the pump would and run.
  std::expected<void, ApiError> run_turn(const std::string& text, quor_core::AssistantScope scope) {
    const task::Assistant turn{project_, text, scope, std::nullopt};
    // The turn is queued as a job and claimed before it runs, since run_job_task is given that
    // job's id.
    const auto queued = enqueue(turn);
    {
      // The lock lives only in this block, so it is released before the task runs.
      auto lock = engine_->db().lock().value();
      ok(repos::claim_job(*lock, queued.id, clock_->now()));
    }
    return workflows::run_job_task(JobCtx(engine_, {}, queued.id), turn, *engine_->asset_bundle());
  }

  std::vector<repos::ChatMessage> messages(quor_core::AssistantScope scope) {
    auto lock = engine_->db().lock().value();
    return ok(repos::recent_chat_messages(*lock, project_, scope, false));
  }

  // Writes an assistant message in the Keywords scope whose actions are the encoded record, and
  // returns its id. Tests can then apply or dismiss changes without running a turn.
  std::int64_t reply_with(const Stored& stored) {
    auto lock = engine_->db().lock().value();
    return ok(repos::insert_chat_message(*lock, project_, quor_core::AssistantScope::Keywords,
                                         repos::ChatRole::Assistant, "Here you go",
                                         json::parse(assistant::encode_stored_changes(stored)),
                                         clock_->now()))
        .id;
  }

  Stored stored_of(std::int64_t message) {
    auto lock = engine_->db().lock().value();
    const auto row = ok(repos::find_project_chat_message(*lock, project_, message));
    // Assumes the message exists and carries decodable actions; value() throws otherwise.
    return assistant::decode_stored_changes(row.value().actions.value()).value();
  }

  std::vector<ChangeStatus> statuses(std::int64_t message) {
    std::vector<ChangeStatus> out;
    for (const StoredChange& change : stored_of(message).changes)
      out.push_back(change.status.value());
    return out;
  }

  std::vector<repos::Keyword> keywords() {
    auto lock = engine_->db().lock().value();
    return ok(repos::list_keywords(*lock, project_));
  }

  std::vector<std::string> markets() {
    auto lock = engine_->db().lock().value();
    return ok(repos::list_project_markets(*lock, project_));
  }

  std::vector<std::string> queued_kinds() {
    auto lock = engine_->db().lock().value();
    std::vector<std::string> kinds;
    // The kinds of recent jobs, which tests use to count queued "check" jobs.
    for (const auto& row : ok(repos::list_recent_jobs(*lock))) kinds.push_back(row.kind);
    return kinds;
  }

  static StoredChange proposed(std::string id, assistant::AssistantAction action) {
    return {.id = std::move(id),
            .label = "x",
            .applied = false,
            .status = ChangeStatus::Proposed,
            .action = std::move(action)};
  }

  engine::testing::ScriptedAiProviders agents_;
  std::int64_t project_ = 0;
  std::string id_;
};

TEST_F(AssistantTest, ATurnStoresBothMessagesWithProposalsAfterOneRepair) {
  // The first answer is refused. One keyword is padded, one is empty, and an option edit is
  // impossible in the Keywords scope. The agent is asked once more and the second answer is
  // accepted.
  json bad = {{"reply", "Try these."},
              {"actions",
               {wire_action("add_keywords", {" rain sounds ", ""}),
                wire_action("edit_option", {}, 0, "title", "Calm")}}};
  json good = {{"reply", "Try these."},
               {"actions",
                {wire_action("add_keywords", {"rain sounds"}),
                 wire_action("hide_keywords", {"White  Noise"}), wire_action("run_check")}}};
  agent().script_texts({bad.dump(), good.dump()});

  ASSERT_TRUE(run_turn("/best", quor_core::AssistantScope::Keywords));

  const auto requests = agent().requests();
  ASSERT_EQ(requests.size(), 2u);
  const std::string& prompt = requests[0].prompt;
  // The typed "/best" reaches the agent as a longer question inside the user_message data block.
  EXPECT_NE(prompt.find("<data name=\"user_message\">\nWhich phrases on my board"),
            std::string::npos)
      << prompt;
  // A keyword with no rank, volume or difficulty is shown on the board as "-", "?" and "?".
  EXPECT_NE(prompt.find("- sleep [listing] | us: \"sleep\" rank - vol ? diff ?"),
            std::string::npos);
  EXPECT_NE(prompt.find("us, de"), std::string::npos);
  EXPECT_NE(prompt.find("<data name=\"history\">\n\n</data>"), std::string::npos);
  // The repair request tells the agent why the option edit was refused.
  EXPECT_NE(requests[1].prompt.find("option edits are only possible on the Optimize tab"),
            std::string::npos);
  // The response schema caps a turn at 12 actions.
  EXPECT_EQ((*requests[0].schema)["properties"]["actions"]["maxItems"], 12);

  const auto thread = messages(quor_core::AssistantScope::Keywords);
  ASSERT_EQ(thread.size(), 2u);
  EXPECT_EQ(thread[0].content, "/best");
  EXPECT_EQ(thread[1].role, repos::ChatRole::Assistant);
  const Stored stored = stored_of(thread[1].id);
  // The record lists the keywords the actions name, in order. "White  Noise" keeps its case and
  // double space.
  EXPECT_EQ(stored.keywords, (std::vector<std::string>{"rain sounds", "White  Noise"}));
  ASSERT_EQ(stored.changes.size(), 3u);
  // Change ids are assigned by position, starting at "c0", and labels are built from the action.
  EXPECT_EQ(stored.changes[0].id, "c0");
  EXPECT_EQ(stored.changes[0].label, "Add rain sounds");
  EXPECT_EQ(stored.changes[1].label, "Hide White  Noise");
  EXPECT_EQ(stored.changes[2].label, "Check ranks");
  EXPECT_EQ(stored.changes[2].status, ChangeStatus::Proposed);

  // The next turn sees the first in its history, and the view shows it.
  agent().script_texts({json{{"reply", "Sure."}, {"actions", json::array()}}.dump()});
  ASSERT_TRUE(run_turn("and now?", quor_core::AssistantScope::Keywords));
  // The third request, index 2, belongs to this second turn, because the first turn used two. Its
  // history holds the first exchange.
  EXPECT_NE(agent().requests()[2].prompt.find("User: /best\nAssistant: Try these."),
            std::string::npos);
  // A project id with spaces and a plus sign still resolves, and the view reports it in plain
  // form.
  const auto view = views::get_assistant(*engine_, " +" + id_, quor_core::AssistantScope::Keywords);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->project_id, id_);
  // Two turns leave four messages: each user message and its answer.
  ASSERT_EQ(view->messages.size(), 4u);
  EXPECT_EQ(view->messages[1].changes.size(), 3u);
  // Each scope keeps its own thread, so nothing shows in the Optimizer scope.
  EXPECT_TRUE(
      views::get_assistant(*engine_, id_, quor_core::AssistantScope::Optimizer)->messages.empty());
}

TEST_F(AssistantTest, TheBoardSummaryIsOfTheLocalCalendarDay) {
  // At UTC+14 the clock's 2023-11-14T22:13:20Z is already the 15th, so the
  // page of the 15th is today's.
  const char* old_zone = std::getenv("TZ");
  // The TZ value in force is kept so it can be restored after the board is described.
  const std::optional<std::string> kept =
      old_zone ? std::optional<std::string>(old_zone) : std::nullopt;
  ::setenv("TZ", "XXX-14", 1);
  repos::SerpSnapshot page;
  page.country = "us";
  page.phrase = "sleep";
  page.day = std::chrono::year_month_day{std::chrono::year(2023), std::chrono::November,
                                         std::chrono::day(15)};
  // The board line expected below reports rank 2 from this page for "sleep" in "us".
  page.result_ids = {"9", "1"};
  page.checked_at = clock_->now();
  {
    auto lock = engine_->db().lock().value();
    ok(repos::upsert_snapshot(*lock, page));
  }
  const auto board = assistant::describe_board_for_assistant(*engine_, project_);
  // TZ is restored before any ASSERT, so a failing check cannot leave the changed zone behind for
  // later tests.
  if (kept) {
    ::setenv("TZ", kept->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ASSERT_TRUE(board) << board.error().message;
  EXPECT_NE(board->find("- sleep [listing] | us: \"sleep\" rank 2"), std::string::npos) << *board;
}

TEST_F(AssistantTest, ATurnRunsTheCheckAtOnceWhenTheSettingsSaySo) {
  ASSERT_TRUE(
      settings::settings_save(engine_->db(), {{"assistantAutoRunChecks", true}}, clock_->now()));
  agent().script_texts(
      {json{{"reply", "Checking."}, {"actions", {wire_action("run_check", {"sleep"})}}}.dump()});
  ASSERT_TRUE(run_turn("how do I rank?", quor_core::AssistantScope::Keywords));
  const auto thread = messages(quor_core::AssistantScope::Keywords);
  // With auto-run on, the proposed check is applied during the turn and queues exactly one "check"
  // job.
  EXPECT_EQ(statuses(thread.back().id), (std::vector{ChangeStatus::Applied}));
  EXPECT_EQ(std::ranges::count(queued_kinds(), "check"), 1);
}

TEST_F(AssistantTest, AFailedAnswerKeepsOnlyTheUsersMessage) {
  const json blank = {{"reply", " "}, {"actions", json::array()}};
  // Both the first answer and its one repair reply with blank text, so the turn fails.
  agent().script_texts({blank.dump(), blank.dump()});
  const auto turn = run_turn("hello", quor_core::AssistantScope::Keywords);
  ASSERT_FALSE(turn);
  EXPECT_EQ(turn.error().code, ErrorCode::AiError);
  EXPECT_NE(turn.error().message.find("reply is empty"), std::string::npos) << turn.error().message;
  // The user's message was stored before the agent was asked and stays, while no assistant message
  // is written.
  EXPECT_EQ(messages(quor_core::AssistantScope::Keywords).size(), 1u);
}

TEST_F(AssistantTest, ApplyingCarriesOutEachKindAndMarksWhatCouldNotBeDone) {
  const auto message = reply_with(
      {.keywords = {},
       .changes = {proposed("c0", assistant::AddKeywords{{{"rain sounds"}}}),
                   proposed("c1", assistant::HideKeywords{{{"  WHITE   noise "}}}),
                   proposed("c2", assistant::RenameKeyword{.from = "sleep", .to = "deep sleep"}),
                   proposed("c3", assistant::SetPhrases{{{"deep sleep", "de", "tiefschlaf"}}}),
                   proposed("c4", assistant::AddMarkets{{{"FR", "us"}}}),
                   proposed("c5", assistant::RemoveMarkets{{{"de"}}}),
                   proposed("c6", assistant::RunCheck{{{}}}),
                   proposed("c7", assistant::RemoveKeywords{{{"gone"}}}),
                   proposed("c8", assistant::EditOption{.option_index = 2,
                                                        .field = quor_core::ListingField::Title,
                                                        .value = "Calm"}),
                   {"c9", "no action", false, ChangeStatus::Proposed, {}},
                   {"c10", "done", true, ChangeStatus::Dismissed, {}}}});

  // With no actionIds, every change in the message is applied.
  ASSERT_TRUE(dispatch(
      {{"type", "assistant.apply"}, {"projectId", id_}, {"messageId", std::to_string(message)}}));

  using enum ChangeStatus;
  // c7 fails because "gone" is not tracked, c8 because the project has no option 2, and c9 because
  // it has no action. c10 keeps its Dismissed status.
  EXPECT_EQ(statuses(message), (std::vector{Applied, Applied, Applied, Applied, Applied, Applied,
                                            Applied, Failed, Failed, Failed, Dismissed}));
  std::vector<std::string> labels;
  for (const repos::Keyword& k : keywords()) {
    labels.push_back(k.label + (k.hidden ? " (hidden)" : ""));
  }
  std::ranges::sort(labels);
  // "sleep" was renamed and "  WHITE   noise " still found "white noise", so the match ignores
  // case and spacing. Rain sounds was added.
  EXPECT_EQ(labels,
            (std::vector<std::string>{"deep sleep", "rain sounds", "white noise (hidden)"}));
  // "FR" is stored lowercase after "us", "de" is removed, and the repeated "us" adds nothing.
  EXPECT_EQ(markets(), (std::vector<std::string>{"us", "fr"}));
  EXPECT_EQ(std::ranges::count(queued_kinds(), "check"), 1);
  // A change that is not applied keeps its stored applied flag.
  EXPECT_TRUE(stored_of(message).changes[10].applied);
}

// A change that could not be applied says why, in the engine's words, on
// the thread the page reads; the others carry no reason.
TEST_F(AssistantTest, AChangeThatCannotBeAppliedKeepsTheEnginesReason) {
  const auto message = reply_with(
      {.keywords = {},
       .changes = {proposed("c0", assistant::AddKeywords{{{"sleep"}}}),
                   proposed("c1", assistant::RemoveKeywords{{{"gone"}}}),
                   proposed("c2", assistant::EditOption{.option_index = 4,
                                                        .field = quor_core::ListingField::Title,
                                                        .value = "Calm"}),
                   proposed("c3", assistant::RunCheck{{{}}})}});
  ASSERT_TRUE(dispatch(
      {{"type", "assistant.apply"}, {"projectId", id_}, {"messageId", std::to_string(message)}}));

  std::vector<std::optional<std::string>> reasons;
  for (const StoredChange& change : stored_of(message).changes) reasons.push_back(change.reason);
  // Each failed change stores the engine's reason, and the applied check stores none.
  EXPECT_EQ(reasons, (std::vector<std::optional<std::string>>{
                         "\"sleep\" is already tracked", "none of its keywords is tracked any more",
                         "option 4 not found", std::nullopt}));

  const auto view = views::get_assistant(*engine_, id_, quor_core::AssistantScope::Keywords);
  ASSERT_TRUE(view);
  const json value = views::to_value(*view);
  const json& changes = value["messages"].back()["changes"];
  EXPECT_EQ(changes[0]["status"], "failed");
  EXPECT_EQ(changes[0]["reason"], "\"sleep\" is already tracked");
  // A change with no reason has no "reason" member at all, rather than a null one.
  EXPECT_FALSE(changes[3].contains("reason")) << changes[3].dump();
  // The view's value must still fit the declared AssistantThread shape.
  EXPECT_TRUE(api::matches_declaration("AssistantThread", value)) << value.dump();
}

TEST_F(AssistantTest, AnOptionEditUpdatesThatOption) {
  ASSERT_TRUE(workflows::optimizer::change_optimizer_doc(
      *engine_, project_,
      [](workflows::optimizer::OptimizerDoc& doc) -> std::expected<void, ApiError> {
        // The option is added through the optimizer's own doc edit, so it is the one at index 0
        // that the change names.
        doc.state.options.push_back([] {
          workflows::optimizer::ListingOption option;
          option.id = "opt-1";
          option.label = "Option A";
          option.listing.locale = "en-US";
          option.listing.title = "Old";
          return option;
        }());
        return {};
      }));
  const auto message = reply_with(
      {.keywords = {},
       .changes = {proposed("c0", assistant::EditOption{.option_index = 0,
                                                        .field = quor_core::ListingField::Subtitle,
                                                        .value = "Sleep well"})}});
  ASSERT_TRUE(dispatch({{"type", "assistant.apply"},
                        {"projectId", id_},
                        {"messageId", std::to_string(message)},
                        {"actionIds", {"c0"}}}));
  EXPECT_EQ(statuses(message), (std::vector{ChangeStatus::Applied}));
  const auto doc = workflows::optimizer::load_optimizer_doc_locked(*engine_, project_);
  ASSERT_TRUE(doc);
  // Only the named field changes: the subtitle is set and the title keeps "Old".
  EXPECT_EQ(doc->state.options[0].listing.title, "Old");
  EXPECT_EQ(doc->state.options[0].listing.subtitle, "Sleep well");
}

TEST_F(AssistantTest, RequestsNamingWhatIsNotThereChangeNothing) {
  const auto message =
      reply_with({.keywords = {}, .changes = {proposed("c1", assistant::AddKeywords{{{"a"}}})}});
  const std::string message_id = std::to_string(message);
  struct Case {
    json action;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"type", "assistant.apply"},
        {"projectId", id_},
        {"messageId", message_id},
        {"actionIds", {"c1", "c9"}}},
       "change c9 not found"},
      {{{"type", "assistant.apply"},
        {"projectId", std::to_string(project_ + 1)},
        {"messageId", message_id}},
       "message " + message_id + " not found"},
      {{{"type", "assistant.dismiss"}, {"projectId", id_}, {"messageId", "abc"}},
       "invalid message id \"abc\""},
  };
  for (const Case& c : cases) {
    const auto done = dispatch(c.action);
    ASSERT_FALSE(done) << c.action.dump();
    EXPECT_EQ(done.error().message, c.error);
  }
  // No request changed anything. In the first one, c1 was not applied even though it is listed
  // before the missing c9, so every id is checked before any is applied. The project still tracks
  // only its two keywords.
  EXPECT_EQ(statuses(message), (std::vector{ChangeStatus::Proposed}));
  EXPECT_EQ(keywords().size(), 2u);

  // Stores the user's message, then fails: the agent has no answer.
  EXPECT_FALSE(run_turn("x", quor_core::AssistantScope::Keywords));
  const auto user = messages(quor_core::AssistantScope::Keywords).back();
  const auto refused = dispatch(
      {{"type", "assistant.apply"}, {"projectId", id_}, {"messageId", std::to_string(user.id)}});
  ASSERT_FALSE(refused);
  // The user's message exists, but it carries no changes, so applying to it is refused.
  EXPECT_EQ(refused.error().message, "only assistant messages have changes");
}

TEST_F(AssistantTest, DismissingSetsProposalsAsideAndClearingEmptiesBothThreads) {
  const auto message = reply_with({.keywords = {"a"},
                                   .changes = {proposed("c0", assistant::AddKeywords{{{"a"}}}),
                                               proposed("c1", assistant::AddKeywords{{{"b"}}}),
                                               {"c2", "f", false, ChangeStatus::Failed, {}}}});
  // Naming c1 twice applies it once: exactly one "b" keyword exists afterwards.
  ASSERT_TRUE(dispatch({{"type", "assistant.apply"},
                        {"projectId", id_},
                        {"messageId", std::to_string(message)},
                        {"actionIds", {"c1", "c1"}}}));
  EXPECT_EQ(std::ranges::count(keywords(), std::string("b"), &repos::Keyword::label), 1);
  ASSERT_TRUE(dispatch(
      {{"type", "assistant.dismiss"}, {"projectId", id_}, {"messageId", std::to_string(message)}}));
  using enum ChangeStatus;
  // Dismissing turns only Proposed changes into Dismissed. The applied and the failed ones keep
  // their status.
  EXPECT_EQ(statuses(message), (std::vector{Dismissed, Applied, Failed}));
  // Dismissing leaves the record's keyword list as it was.
  EXPECT_EQ(stored_of(message).keywords, (std::vector<std::string>{"a"}));

  {
    auto lock = engine_->db().lock().value();
    ok(repos::insert_chat_message(*lock, project_, quor_core::AssistantScope::Optimizer,
                                  repos::ChatRole::User, "hi", std::nullopt, clock_->now()));
  }
  // Clearing removes the messages of both scopes, including the Optimizer message written just
  // above.
  ASSERT_TRUE(dispatch({{"type", "assistant.clear"}, {"projectId", id_}}));
  EXPECT_TRUE(messages(quor_core::AssistantScope::Keywords).empty());
  EXPECT_TRUE(messages(quor_core::AssistantScope::Optimizer).empty());
}

TEST_F(AssistantTest, AskingChecksTheAgentThenTheTextAndKeepsTheTextAsTyped) {
  const auto blank = dispatch(
      {{"type", "assistant.ask"}, {"projectId", id_}, {"text", "  "}, {"scope", "keywords"}});
  ASSERT_FALSE(blank);
  // Blank text is refused once the agent check has passed.
  EXPECT_EQ(blank.error().message, "type a message first");
  ASSERT_TRUE(dispatch(
      {{"type", "assistant.ask"}, {"projectId", id_}, {"text", " hi "}, {"scope", "optimizer"}}));
  auto lock = engine_->db().lock().value();
  const auto jobs = ok(repos::list_recent_jobs(*lock));
  EXPECT_EQ(std::ranges::count_if(jobs,
                                  [](const repos::JobRow& job) {
                                    // The queued job's payload holds the text with its spaces, as
                                    // typed.
                                    return job.payload.value_or("").find("\" hi \"") !=
                                           std::string::npos;
                                  }),
            1);
}

}  // namespace
}  // namespace engine::jobs::testing
