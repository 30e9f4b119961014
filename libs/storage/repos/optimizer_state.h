#pragma once

// The two per-project documents kept as JSON text: the listing optimizer's
// document, whose revision each save raises by one, and the creative draft
// (screenshot captions and in-app event copy).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

// The layout version every save writes.
inline constexpr std::uint32_t kOptimizerSchemaVersion = 1;

struct StoredOptimizerState {
  std::int64_t project_id = 0;
  std::uint32_t schema_version = kOptimizerSchemaVersion;
  std::uint64_t revision = 0;  // number of saves: 1 after the first
  std::string state;           // the document's compact JSON text
  quor_core::TimePoint updated_at;
};

std::expected<StoredOptimizerState, StorageError> map_optimizer_state_row(const Row& row);

// Nothing for a project without a stored document.
std::expected<std::optional<StoredOptimizerState>, StorageError> get_optimizer_state(
    Connection& conn, std::int64_t project_id);

// Saves the document as revision r + 1, where r is the stored revision (0
// without a row), and returns the row as stored afterwards. Conflict when
// another writer saved between the read of r and the write.
std::expected<StoredOptimizerState, StorageError> save_optimizer_state(
    Connection& conn, std::int64_t project_id, const nlohmann::json& document,
    quor_core::TimePoint now);

// The write of save_optimizer_state: replaces the stored document only while
// its revision is still `expected_revision` (a first save, with 0, inserts),
// then returns the row as stored. When another writer got there first, the
// row is left alone and the save fails with Conflict "optimizer state {id}
// was changed by another edit".
std::expected<StoredOptimizerState, StorageError> save_optimizer_state_at(
    Connection& conn, std::int64_t project_id, const nlohmann::json& document,
    std::uint64_t expected_revision, quor_core::TimePoint now);

// Deletes the project's document, if it has one; the next load starts from
// a fresh one. A project without a document, or no project, is no error.
std::expected<void, StorageError> delete_optimizer_state(Connection& conn, std::int64_t project_id);

// The project's stored draft as parsed JSON, or nothing without one; a
// text that is not JSON fails.
std::expected<std::optional<nlohmann::json>, StorageError> load_creative_draft_value(
    Connection& conn, std::int64_t project_id);

// Creates or replaces the project's draft and its time.
std::expected<void, StorageError> save_creative_draft(Connection& conn, std::int64_t project_id,
                                                      const nlohmann::json& draft,
                                                      quor_core::TimePoint now);

}  // namespace storage::repos
