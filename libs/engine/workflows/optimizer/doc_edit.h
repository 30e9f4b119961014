#pragma once

// The one way an optimizer document changes: the editing transaction. It
// takes the engine's database lock, begins a transaction, runs the body
// (which loads the document, changes it and saves it: doc_storage.h), commits
// or rolls back, releases the lock and, on success only, announces the
// project as changed. The clock is read before, and the announcement made
// after, the lock; nothing under it waits on the network or an AI. Most
// edits only change the loaded document:
//
//   TRY(change_optimizer_doc(engine, project_id,
//                            [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
//     doc.state.stale = true;
//     return {};
//   }));
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/workflows/optimizer/optimizer_doc.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"

namespace engine::workflows::optimizer {

using OptimizerDocBody = std::function<std::expected<void, ApiError>(storage::Connection&)>;

// Fails with the body's error unchanged, or with the storage failure of the
// lock, BEGIN or COMMIT; nothing of a failed edit stays.
std::expected<void, ApiError> edit_optimizer_doc(const Engine& engine, std::int64_t project_id,
                                                 const OptimizerDocBody& body);

// What one edit does to the loaded document, or why it refuses (nothing of
// a refused edit is saved).
using OptimizerDocChange = std::function<std::expected<void, ApiError>(OptimizerDoc&)>;

// The clock read, then one editing transaction that loads the project's
// document, applies `change` and saves the result with that time.
std::expected<void, ApiError> change_optimizer_doc(const Engine& engine, std::int64_t project_id,
                                                   const OptimizerDocChange& change);

// The frame of the editing commands: the project's id text parsed (as
// "project") before anything else, then change_optimizer_doc. Returns the
// id, which the dispatcher announces once more.
std::expected<std::int64_t, ApiError> edit_optimizer_doc_arg(const Engine& engine,
                                                             std::string_view project_id,
                                                             const OptimizerDocChange& change);

// For readers (the optimizer read, the assistant, the runs): the document
// loaded under the lock, without a transaction.
std::expected<OptimizerDoc, ApiError> load_optimizer_doc_locked(const Engine& engine,
                                                                std::int64_t project_id);

// Called when a start, more-options or localisation run has ended. A
// scouting document settles on options (or idle without any), a localising
// one on ready (a draft ready or edited) or chosen; a failure other than a
// stop becomes the run's error, a successful start or more-options run
// clears it. Never fails: a failure to record is logged as the warning
// "could not record optimizer outcome" and leaves the document as it was.
void record_optimizer_outcome(const Engine& engine, std::int64_t project_id, OptimizerRunKind kind,
                              const std::expected<void, ApiError>& outcome);

// What a start run begins from.
struct OptimizerStartInputs {
  quor_core::Store store = quor_core::Store::Apple;
  std::string main_locale;
  std::string main_market;
  quor_core::Listing current;
  std::vector<std::string> brand_terms;
};

// Replaces the document by a new one, scouting from `inputs`, that keeps
// only the last publish (its time, version and report).
std::expected<void, ApiError> reset_optimizer_doc_for_start(const Engine& engine,
                                                            std::int64_t project_id,
                                                            const OptimizerStartInputs& inputs);

}  // namespace engine::workflows::optimizer
