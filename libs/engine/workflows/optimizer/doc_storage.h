#pragma once

// The optimizer document in the database: one row per project, the document
// as JSON text with a revision that each save raises by one. Both calls run
// on a connection whose lock the caller holds; a save runs inside an
// editing transaction (doc_edit.h), after the load it saves over.
#include <cstdint>
#include <expected>

#include "engine/base/api_error.h"
#include "engine/workflows/optimizer/optimizer_doc.h"
#include "quor-core/time.h"
#include "storage/connection.h"

namespace engine::workflows::optimizer {

// A document with the revision of the row it came from (0: no row).
struct LoadedOptimizerDoc {
  OptimizerDoc doc;
  std::uint64_t revision = 0;
};

// The project's document, or a fresh one when none is stored or the stored
// one does not read as a document (that one is logged as a warning with the
// project's id and replaced at the next save). Fails on an unknown project
// (not_found) and on stored text the JSON reader refuses, such as arrays
// nested deeper than it reads (storage_error). Writes nothing.
std::expected<LoadedOptimizerDoc, ApiError> load_optimizer_doc(storage::Connection& conn,
                                                               std::int64_t project_id);

// Writes `loaded.doc` as the revision after `loaded.revision`, with the time
// `now`. When another edit saved the project's document since it was
// loaded, nothing is written and the save fails with conflict.
std::expected<void, ApiError> save_optimizer_doc(storage::Connection& conn, std::int64_t project_id,
                                                 const LoadedOptimizerDoc& loaded,
                                                 quor_core::TimePoint now);

}  // namespace engine::workflows::optimizer
