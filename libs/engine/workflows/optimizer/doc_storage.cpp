#include "engine/workflows/optimizer/doc_storage.h"

#include <nlohmann/json.hpp>

#include "engine/base/db_call.h"
#include "quor-core/log.h"
#include "storage/repos/optimizer_state.h"
#include "storage/repos/projects.h"
#include "storage/row.h"

namespace engine::workflows::optimizer {

namespace json = quor_core::json;

namespace {

constexpr int kStateColumn = 3;

// Stored text that does not read as a document. Text the JSON reader
// refuses outright (the column only holds valid JSON, so in practice nesting
// past the reader's depth) is the database's fault, as the row reader would
// report it; any other is a document of an older or broken form, which a
// fresh one replaces, with a trace of what the user loses.
std::expected<OptimizerDoc, ApiError> unreadable_doc(const storage::repos::Project& project,
                                                     std::string_view text,
                                                     const json::JsonError& error) {
  if (const auto parsed = json::read_text<nlohmann::json>(text); !parsed) {
    return std::unexpected(ApiError::from_storage(
        storage::Row::conversion_error(kStateColumn, parsed.error().message())));
  }
  quor_core::log::warn("engine::workflows::optimizer",
                       "unreadable optimizer document replaced by a fresh one",
                       {{"project", std::to_string(project.id)}, {"error", error.message()}});
  return fresh_optimizer_doc(project.id, project.store);
}

}  // namespace

std::expected<LoadedOptimizerDoc, ApiError> load_optimizer_doc(storage::Connection& conn,
                                                               std::int64_t project_id) {
  const auto project = TRY(from_storage(storage::repos::get_project(conn, project_id)));
  const auto stored = TRY(from_storage(storage::repos::get_optimizer_state(conn, project_id)));
  if (!stored) return LoadedOptimizerDoc{fresh_optimizer_doc(project_id, project.store), 0};

  auto doc = json::read_text<OptimizerDoc>(stored->state);
  if (doc) return LoadedOptimizerDoc{*std::move(doc), stored->revision};
  return LoadedOptimizerDoc{TRY(unreadable_doc(project, stored->state, doc.error())),
                            stored->revision};
}

std::expected<void, ApiError> save_optimizer_doc(storage::Connection& conn, std::int64_t project_id,
                                                 const LoadedOptimizerDoc& loaded,
                                                 quor_core::TimePoint now) {
  TRY(from_storage(storage::repos::save_optimizer_state_at(conn, project_id, to_value(loaded.doc),
                                                           loaded.revision, now)));
  return {};
}

}  // namespace engine::workflows::optimizer
