/*
 * Tests how a project's optimizer document is kept in the optimizer_state table. A load gives a
 * fresh document when no row exists, NotFound for an unknown project, and a logged fresh
 * replacement for text the reader rejects. Edits run as load, change and save inside
 * edit_optimizer_doc: each save bumps the revision, a failing body rolls back, and only a
 * committed edit announces the project. Also covered are the revision guard against a stale save,
 * record_optimizer_outcome settling a run's step and error, and reset_optimizer_doc_for_start. The
 * fixture owns one project made in SetUp and takes the engine's database lock for each access.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/doc_storage.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/storage/tests/test_sql.h"
#include "storage/repos/optimizer_state.h"
#include "storage/repos/projects.h"

namespace engine::workflows::optimizer {
namespace {

using nlohmann::json;
using storage::testing::field;
using storage::testing::LogCapture;
namespace repos = storage::repos;

class OptimizerDocStorageTest : public testing::EngineTest {
 protected:
  // Drains the events from creating the project, so each test sees only the events its own calls
  // cause.
  void SetUp() override {
    project_ = add_project_with_keyword("111", "focus").first;
    drain_events();
  }

  // Reads the raw row. The inner optional is empty while the project has no stored document.
  std::optional<repos::StoredOptimizerState> stored() {
    auto lock = engine_->db().lock();
    return repos::get_optimizer_state(**lock, project_).value();
  }

  // Plants raw text at schema version 1 and revision 4, bypassing the document writer. This lets
  // tests store text the reader rejects, and check that the next save writes revision 5.
  void store_text(const std::string& text) {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(storage::testing::test_sql(**lock).execute(
        "INSERT INTO optimizer_state (project_id, schema_version, "
        "revision, state, updated_at) VALUES (?1, 1, 4, ?2, 0)",
        project_, text));
  }

  // Loads outside any edit, which is why the load tests can check that loading writes nothing.
  std::expected<LoadedOptimizerDoc, ApiError> load() {
    auto lock = engine_->db().lock();
    return load_optimizer_doc(**lock, project_);
  }

  // One editing transaction that applies `change` to the loaded document.
  std::expected<void, ApiError> edit(const std::function<void(OptimizerDoc&)>& change) {
    // The time is read once before the transaction, so the saved updated_at equals a clock value
    // the test can compare against.
    const auto now = clock_->now();
    return edit_optimizer_doc(*engine_, project_,
                              [&](storage::Connection& conn) -> std::expected<void, ApiError> {
                                // The save checks the revision this load saw, so the load and the
                                // save must share one connection and one transaction.
                                auto loaded = TRY(load_optimizer_doc(conn, project_));
                                change(loaded.doc);
                                return save_optimizer_doc(conn, project_, loaded, now);
                              });
  }

  // A successful edit produces exactly this one event: a StateChanged naming the fixture's
  // project.
  std::vector<EngineEvent> announced() {
    return {StateChanged::of_projects(std::vector<std::int64_t>{project_})};
  }

  std::int64_t project_ = 0;
};

TEST_F(OptimizerDocStorageTest, AProjectWithoutADocumentLoadsAFreshOneAndStoresNothing) {
  const auto loaded = load();
  ASSERT_TRUE(loaded) << loaded.error().message;
  // Revision 0 marks a document that has never been stored. The fresh default uses the Apple
  // store.
  EXPECT_EQ(loaded->revision, 0u);
  EXPECT_EQ(loaded->doc, fresh_optimizer_doc(project_, quor_core::Store::Apple));
  EXPECT_EQ(stored(), std::nullopt);

  const auto unknown = [&] {
    auto lock = engine_->db().lock();
    // 999 is an id that no fixture project has.
    return load_optimizer_doc(**lock, 999);
  }();
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, ErrorCode::NotFound);
  EXPECT_EQ(unknown.error().message, "project 999 not found");
}

TEST_F(OptimizerDocStorageTest, EachEditSavesTheNextRevisionAndAnnouncesTheProject) {
  // A fresh document's next_option starts at 1, and each edit adds one, so after revision r it
  // reads 1 + r. The clock moves each time so updated_at differs between saves.
  for (const std::uint64_t revision : {1u, 2u}) {
    clock_->advance(std::chrono::seconds(1));
    ASSERT_TRUE(edit([](OptimizerDoc& doc) { doc.next_option += 1; }));
    const auto row = stored();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->revision, revision);
    EXPECT_EQ(row->schema_version, 1u);
    EXPECT_EQ(row->updated_at, clock_->now());
    // The stored text is the document's own JSON dump, with nothing added.
    EXPECT_EQ(row->state, to_value(load()->doc).dump());
    // load_optimizer_doc_locked takes the engine and locks the database itself.
    EXPECT_EQ(load_optimizer_doc_locked(*engine_, project_)->next_option, 1 + revision);
    EXPECT_EQ(drain_events(), announced());
  }
}

// The body saves and then fails. The whole transaction, including that save, must be undone, and
// no event must fire.
TEST_F(OptimizerDocStorageTest, AFailedBodyRollsItsSaveBackAndAnnouncesNothing) {
  ASSERT_TRUE(edit([](OptimizerDoc& doc) { doc.brand_terms = {"kept"}; }));
  drain_events();
  const auto failed = edit_optimizer_doc(
      *engine_, project_, [&](storage::Connection& conn) -> std::expected<void, ApiError> {
        auto loaded = TRY(load_optimizer_doc(conn, project_));
        loaded.doc.brand_terms = {"lost"};
        TRY(save_optimizer_doc(conn, project_, loaded, clock_->now()));
        return std::unexpected(ApiError::invalid_input("no"));
      });
  EXPECT_EQ(failed, std::unexpected(ApiError::invalid_input("no")));
  EXPECT_EQ(stored()->revision, 1u);
  EXPECT_EQ(load()->doc.brand_terms, std::vector<std::string>{"kept"});
  EXPECT_TRUE(drain_events().empty());
}

// Editor A reads the document, editor B saves an edit, then A saves what it
// read: the revision guard refuses A, and B's edit stays.
TEST_F(OptimizerDocStorageTest, AnEditorSavingOverAnotherEditorsSaveGetsAConflict) {
  // Runs once with no row and once with a stored row, so the guard is checked for both a first
  // insert at revision 0 and an update.
  for (const bool stored_before : {false, true}) {
    SCOPED_TRACE(stored_before);
    {
      auto lock = engine_->db().lock();
      ASSERT_TRUE(storage::testing::test_sql(**lock).execute("DELETE FROM optimizer_state"));
    }
    if (stored_before) {
      ASSERT_TRUE(edit([](OptimizerDoc&) {}));
    }
    const std::uint64_t before = stored_before ? 1 : 0;
    LoadedOptimizerDoc a = *load();
    ASSERT_EQ(a.revision, before);
    ASSERT_TRUE(edit([](OptimizerDoc& doc) { doc.brand_terms = {"B"}; }));
    drain_events();

    a.doc.brand_terms = {"A"};
    // A still holds revision `before`, but B's edit raised the stored revision to before + 1, so
    // A's save is refused.
    const auto lost = edit_optimizer_doc(*engine_, project_, [&](storage::Connection& conn) {
      return save_optimizer_doc(conn, project_, a, clock_->now());
    });
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error().code, ErrorCode::Conflict);
    EXPECT_EQ(lost.error().message,
              "optimizer state " + std::to_string(project_) + " was changed by another edit");
    EXPECT_EQ(stored()->revision, before + 1);
    EXPECT_EQ(load()->doc.brand_terms, std::vector<std::string>{"B"});
    EXPECT_TRUE(drain_events().empty());
  }
}

TEST_F(OptimizerDocStorageTest, AnUnreadableDocumentIsLoggedThenReplacedByAFreshOne) {
  // Each text is one the strict reader rejects: an array, an empty object, a capitalised step, and
  // a fractional volume.
  const std::string unreadable[] = {
      "[]", "{}", R"({"state":{"projectId":"1","store":"apple","step":"Idle"}})",
      R"({"state":{"projectId":"1","store":"apple","step":"idle","current":{"locale":""},)"
      R"("options":[],"corePhrases":[],"locales":[],"stale":false},"measured":[{"phrase":"a",)"
      R"("volume":12.5}]})"};
  for (const std::string& text : unreadable) {
    SCOPED_TRACE(text);
    {
      auto lock = engine_->db().lock();
      ASSERT_TRUE(storage::testing::test_sql(**lock).execute("DELETE FROM optimizer_state"));
    }
    store_text(text);
    LogCapture log;
    const auto loaded = load();
    ASSERT_TRUE(loaded) << loaded.error().message;
    // A document the reader rejects loads as a fresh one rather than failing the load.
    EXPECT_EQ(loaded->doc, fresh_optimizer_doc(project_, quor_core::Store::Apple));
    const auto warnings = log.with_message("unreadable optimizer document replaced by a fresh one");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].target, "engine::workflows::optimizer");
    EXPECT_EQ(field(warnings[0], "project"), std::to_string(project_));
    EXPECT_FALSE(field(warnings[0], "error").empty());
    EXPECT_EQ(stored()->state, text);  // the load writes nothing

    ASSERT_TRUE(edit([](OptimizerDoc& doc) { doc.brand_terms = {"new"}; }));
    // The planted row had revision 4. The edit continues from that stored revision and writes 5;
    // it does not restart at 1.
    EXPECT_EQ(stored()->revision, 5u);
    EXPECT_EQ(load()->doc.brand_terms, std::vector<std::string>{"new"});
  }
}

TEST_F(OptimizerDocStorageTest, StoredTextNestedPastTheReadersDepthIsAStorageError) {
  // Text nested this deep fails when the column is read, before the document reader runs. It is
  // therefore a storage error, and no fresh replacement or warning follows.
  store_text(std::string(128, '[') + std::string(128, ']'));
  LogCapture log;
  const auto loaded = load();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().code, ErrorCode::StorageError);
  EXPECT_TRUE(loaded.error().message.starts_with("database error: conversion failed at column 3"))
      << loaded.error().message;
  EXPECT_TRUE(log.with_message("unreadable optimizer document replaced by a fresh one").empty());
  // The edit cannot load either, so it fails with the same code and the planted revision 4 stays.
  const auto edited = edit([](OptimizerDoc&) {});
  EXPECT_EQ(edited.error().code, ErrorCode::StorageError);
  EXPECT_EQ(stored()->revision, 4u);
}

// Builds a document at `step`, with `options` default options, one draft per given status, and the
// given last error.
OptimizerDoc doc_at(OptimizerStep step, std::size_t options, std::vector<LocaleStatus> drafts,
                    std::optional<OptimizerRunError> last_error) {
  OptimizerDoc doc = fresh_optimizer_doc(0, quor_core::Store::Apple);
  doc.state.step = step;
  doc.state.options.resize(options);
  for (const LocaleStatus status : drafts) {
    LocaleDraft draft;
    draft.status = status;
    doc.state.locales.push_back(draft);
  }
  doc.state.last_error = std::move(last_error);
  return doc;
}

// One row of the run-outcome table: the document before the run, the run kind and its result, and
// the expected step and error handling after it.
struct OutcomeCase {
  std::string name;
  OptimizerDoc before;
  OptimizerRunKind kind;
  std::expected<void, ApiError> outcome;
  OptimizerStep step_after;
  bool error_recorded;  // else lastError stays as it was, or is cleared
  // True when the outcome must remove any earlier lastError.
  bool error_cleared;
};

// Lets gtest show a case by its name rather than by its bytes.
void PrintTo(const OutcomeCase& c, std::ostream* out) {
  *out << c.name;
}

// An earlier error, so each case can show whether an outcome keeps, replaces or clears it.
const OptimizerRunError kEarlier{OptimizerRunKind::More, "earlier", "2020-01-01T00:00:00Z"};
const std::unexpected<ApiError> kFailed(ApiError(ErrorCode::AiError, "the AI gave up"));
const std::unexpected<ApiError> kStopped(ApiError(ErrorCode::Cancelled, "stopped"));

std::vector<OutcomeCase> outcome_cases() {
  using enum OptimizerStep;
  using K = OptimizerRunKind;
  using S = LocaleStatus;
  // The table pins these rules. A failure records its error, but a Cancelled stop keeps the
  // earlier one. A good More clears the error, and a good Localize keeps it. After Start or More,
  // the step is Options if options exist, else Idle. After Localize, the step is Ready if any
  // draft is not Pending, else Chosen. Chosen and Ready stay where they are.
  return {
      {"FailedStartWithoutOptionsIsIdle", doc_at(Scouting, 0, {}, {}), K::Start, kFailed, Idle,
       true, false},
      {"StoppedStartKeepsTheError", doc_at(Scouting, 1, {}, kEarlier), K::Start, kStopped, Options,
       false, false},
      {"StoppedStartWithoutOptionsIsIdle", doc_at(Scouting, 0, {}, kEarlier), K::Start, kStopped,
       Idle, false, false},
      {"GoodMoreClearsTheError",
       doc_at(Scouting, 2, {}, kEarlier),
       K::More,
       {},
       Options,
       false,
       true},
      {"GoodLocalizeKeepsTheError",
       doc_at(Localizing, 1, {S::Pending, S::Ready}, kEarlier),
       K::Localize,
       {},
       Ready,
       false,
       false},
      {"LocalizeWithAllPendingIsChosen", doc_at(Localizing, 1, {S::Pending, S::Pending}, {}),
       K::Localize, kFailed, Chosen, true, false},
      {"AnEditedDraftIsReady", doc_at(Localizing, 1, {S::Edited}, {}), K::Localize, kFailed, Ready,
       true, false},
      {"ChosenStaysChosen", doc_at(Chosen, 1, {}, {}), K::More, kFailed, Chosen, true, false},
      {"ReadyStaysReady", doc_at(Ready, 1, {S::Pending}, {}), K::Localize, {}, Ready, false, false},
  };
}

class RecordOutcomeTest : public OptimizerDocStorageTest,
                          public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(RecordOutcomeTest, ARunsEndSettlesTheStepAndItsError) {
  const OutcomeCase& c = GetParam();
  ASSERT_TRUE(edit([&](OptimizerDoc& doc) {
    // The whole document is replaced. The project id is then set back to the fixture's project,
    // because doc_at builds for project 0.
    doc = c.before;
    doc.state.project_id = std::to_string(project_);
  }));
  // Moves the clock so the outcome's own save, not the setup edit, sets updated_at and the error
  // time.
  clock_->advance(std::chrono::milliseconds(1500));
  drain_events();
  record_optimizer_outcome(*engine_, project_, c.kind, c.outcome);

  const OptimizerState after = load()->doc.state;
  EXPECT_EQ(after.step, c.step_after);
  if (c.error_recorded) {
    // A recorded error holds the run kind, the ApiError message and the current time formatted by
    // rfc3339_seconds.
    EXPECT_EQ(after.last_error, (OptimizerRunError{c.kind, c.outcome.error().message,
                                                   quor_core::rfc3339_seconds(clock_->now())}));
  } else {
    EXPECT_EQ(after.last_error, c.error_cleared ? std::nullopt : c.before.state.last_error);
  }
  // Settling an outcome never adds or removes options.
  EXPECT_EQ(after.options.size(), c.before.state.options.size());
  EXPECT_EQ(stored()->updated_at, clock_->now());
  EXPECT_EQ(drain_events(), announced());
}

INSTANTIATE_TEST_SUITE_P(Optimizer, RecordOutcomeTest, ::testing::ValuesIn(outcome_cases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(OptimizerDocStorageTest, AnOutcomeThatCannotBeRecordedIsLoggedOnly) {
  {
    auto lock = engine_->db().lock();
    // With the project gone, recording has nowhere to load from.
    ASSERT_TRUE(repos::delete_project(**lock, project_));
  }
  drain_events();
  LogCapture log;
  record_optimizer_outcome(*engine_, project_, OptimizerRunKind::Start, kFailed);
  const auto warnings = log.with_message("could not record optimizer outcome");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(field(warnings[0], "project"), std::to_string(project_));
  // The logged error is the error code followed by the message. The call itself reports nothing,
  // and no event fires.
  EXPECT_EQ(field(warnings[0], "error"),
            "not_found: project " + std::to_string(project_) + " not found");
  EXPECT_TRUE(drain_events().empty());
}

// With no stored row, the outcome is applied to a fresh document. Only lastError differs; with no
// options the step stays Idle.
TEST_F(OptimizerDocStorageTest, AClearedDocumentGetsOnlyTheOutcomesError) {
  record_optimizer_outcome(*engine_, project_, OptimizerRunKind::Start, kFailed);
  OptimizerDoc expected = fresh_optimizer_doc(project_, quor_core::Store::Apple);
  expected.state.last_error = OptimizerRunError{OptimizerRunKind::Start, "the AI gave up",
                                                quor_core::rfc3339_seconds(clock_->now())};
  EXPECT_EQ(load()->doc, expected);
}

// The reset keeps only the last-publish fields. Options, locales, copy, error, measured phrases
// and the option counter all go back to a fresh document's values, and the new store, locale,
// market, current listing and brand terms come from the inputs.
TEST_F(OptimizerDocStorageTest, AStartKeepsOnlyTheLastPublish) {
  ASSERT_TRUE(edit([](OptimizerDoc& doc) {
    doc.state.step = OptimizerStep::Ready;
    doc.state.options.resize(2);
    doc.state.locales.resize(1);
    doc.state.copy.description = "old copy";
    doc.state.last_error = kEarlier;
    doc.state.last_published_at = "2025-03-02T10:00:00Z";
    doc.state.last_published_version = "2.1";
    doc.last_publish = api::JsonValue(json{{"rows", 3}});
    doc.measured = {{"old", {}, {}, {}, {}}};
    doc.next_option = 9;
  }));
  drain_events();

  quor_core::Listing current;
  current.locale = "en-GB";
  current.title = "Focus";
  const OptimizerStartInputs inputs{quor_core::Store::Google, "en-GB", "gb", current, {"Co"}};
  ASSERT_TRUE(reset_optimizer_doc_for_start(*engine_, project_, inputs));

  OptimizerDoc expected = fresh_optimizer_doc(project_, quor_core::Store::Google);
  expected.state.step = OptimizerStep::Scouting;
  expected.state.main_locale = "en-GB";
  expected.state.main_market = "gb";
  expected.state.current = current;
  expected.brand_terms = {"Co"};
  expected.state.last_published_at = "2025-03-02T10:00:00Z";
  expected.state.last_published_version = "2.1";
  expected.last_publish = api::JsonValue(json{{"rows", 3}});
  EXPECT_EQ(load()->doc, expected);
  // Revision 2 is the setup edit plus the reset's own save.
  EXPECT_EQ(stored()->revision, 2u);
  EXPECT_EQ(drain_events(), announced());
}

}  // namespace
}  // namespace engine::workflows::optimizer
