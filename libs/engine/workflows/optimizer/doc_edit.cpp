/*
 * Implements the editing transaction and the edits built on it. edit_optimizer_doc runs a body
 * under the database lock inside a transaction, and it emits the project-changed event only once
 * that transaction commits. change_optimizer_doc wraps a change to the loaded document in a load,
 * apply and save body. record_optimizer_outcome and reset_optimizer_doc_for_start are both such
 * changes. Readers use load_optimizer_doc_locked, which takes the lock but no transaction.
 */
#include "engine/workflows/optimizer/doc_edit.h"

#include <algorithm>
#include <string>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/workflows/optimizer/doc_storage.h"
#include "quor-core/log.h"
#include "quor-core/time.h"
#include "storage/transaction.h"

namespace engine::workflows::optimizer {

namespace {

// Lock, BEGIN, body, COMMIT; the transaction rolls back when it is left
// uncommitted, and the lock is released when this returns.
std::expected<void, ApiError> run_editing_transaction(const storage::SharedConnection& db,
                                                      const OptimizerDocBody& body) {
  auto lock = TRY(from_storage(db.lock()));
  // Declared after the lock, so it is destroyed first and any rollback happens while the lock is
  // still held.
  auto transaction = TRY(from_storage(storage::Transaction::begin(*lock)));
  // A failed body returns here, leaving the transaction uncommitted so it rolls back.
  TRY(body(*lock));
  return from_storage(transaction.commit());
}

// Where a run leaves the step, whatever its outcome.
void settle_step_after_run(OptimizerState& state) {
  // A scouting run with no options falls back to idle; steps other than scouting and localizing
  // are left as they are.
  if (state.step == OptimizerStep::Scouting) {
    state.step = state.options.empty() ? OptimizerStep::Idle : OptimizerStep::Options;
  } else if (state.step == OptimizerStep::Localizing) {
    // One ready or edited locale draft is enough for the ready step; otherwise the document goes
    // back to chosen.
    const bool written = std::ranges::any_of(state.locales, [](const LocaleDraft& draft) {
      return draft.status == LocaleStatus::Ready || draft.status == LocaleStatus::Edited;
    });
    state.step = written ? OptimizerStep::Ready : OptimizerStep::Chosen;
  }
}

void settle_last_error(OptimizerState& state, OptimizerRunKind kind,
                       const std::expected<void, ApiError>& outcome, const std::string& at) {
  // A cancelled run leaves any earlier error in place instead of recording or clearing one.
  if (outcome) {
    // A localisation that went through says nothing of the options' runs.
    if (kind != OptimizerRunKind::Localize) state.last_error.reset();
  } else if (!outcome.error().is(ErrorCode::Cancelled)) {
    state.last_error = OptimizerRunError{kind, outcome.error().message, at};
  }
}

}  // namespace

std::expected<void, ApiError> edit_optimizer_doc(const Engine& engine, std::int64_t project_id,
                                                 const OptimizerDocBody& body) {
  TRY(run_editing_transaction(engine.db(), body));
  // Runs after the transaction has committed and the lock has been released, so listeners see the
  // saved document.
  emit_project_changed(engine, project_id);
  return {};
}

std::expected<void, ApiError> change_optimizer_doc(const Engine& engine, std::int64_t project_id,
                                                   const OptimizerDocChange& change) {
  // Read before the lock is taken, so every edit saves with the time it was requested.
  const quor_core::TimePoint now = engine.clock().now();
  return edit_optimizer_doc(engine, project_id,
                            [&](storage::Connection& conn) -> std::expected<void, ApiError> {
                              auto loaded = TRY(load_optimizer_doc(conn, project_id));
                              TRY(change(loaded.doc));
                              // Saves at the revision just loaded; because load and save share one
                              // locked transaction, nothing else can save in between.
                              return save_optimizer_doc(conn, project_id, loaded, now);
                            });
}

std::expected<std::int64_t, ApiError> edit_optimizer_doc_arg(const Engine& engine,
                                                             std::string_view project_id,
                                                             const OptimizerDocChange& change) {
  // A bad id fails here before any lock or transaction.
  const std::int64_t id = TRY(parse_id_arg("project", project_id));
  TRY(change_optimizer_doc(engine, id, change));
  return id;
}

std::expected<OptimizerDoc, ApiError> load_optimizer_doc_locked(const Engine& engine,
                                                                std::int64_t project_id) {
  auto lock = TRY(from_storage(engine.db().lock()));
  // The row's revision is dropped; such a document cannot be saved over directly.
  return TRY(load_optimizer_doc(*lock, project_id)).doc;
}

void record_optimizer_outcome(const Engine& engine, std::int64_t project_id, OptimizerRunKind kind,
                              const std::expected<void, ApiError>& outcome) {
  // The time is formatted to whole seconds in RFC 3339 and read before the edit begins.
  const std::string at = quor_core::rfc3339_seconds(engine.clock().now());
  const auto recorded = change_optimizer_doc(
      engine, project_id, [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
        settle_step_after_run(doc.state);
        settle_last_error(doc.state, kind, outcome, at);
        return {};
      });
  // The failure is only logged, so the run's own outcome is what the caller returns.
  if (!recorded) {
    quor_core::log::warn(
        "engine::workflows::optimizer", "could not record optimizer outcome",
        {{"error", std::string(to_text(recorded.error().code)) + ": " + recorded.error().message},
         {"project", std::to_string(project_id)}});
  }
}

std::expected<void, ApiError> reset_optimizer_doc_for_start(const Engine& engine,
                                                            std::int64_t project_id,
                                                            const OptimizerStartInputs& inputs) {
  return change_optimizer_doc(
      engine, project_id, [&](OptimizerDoc& loaded) -> std::expected<void, ApiError> {
        // Only the document part of the loaded row is replaced, so the save still checks against
        // the revision that was loaded.
        OptimizerDoc doc = fresh_optimizer_doc(project_id, inputs.store);
        doc.state.step = OptimizerStep::Scouting;
        doc.state.main_locale = inputs.main_locale;
        doc.state.main_market = inputs.main_market;
        doc.state.current = inputs.current;
        doc.brand_terms = inputs.brand_terms;
        doc.state.last_published_at = std::move(loaded.state.last_published_at);
        doc.state.last_published_version = std::move(loaded.state.last_published_version);
        doc.last_publish = std::move(loaded.last_publish);
        loaded = std::move(doc);
        return {};
      });
}

}  // namespace engine::workflows::optimizer
