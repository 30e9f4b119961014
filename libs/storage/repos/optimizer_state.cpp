/*
 * Keeps two per-project JSON documents, the optimizer state and the creative draft, as text
 * columns. save_optimizer_state reads the current revision and passes it to
 * save_optimizer_state_at. That function's upsert only takes effect while the stored revision
 * still equals the one passed in; it then reads the row back through get_optimizer_state and
 * map_optimizer_state_row. Drafts carry no revision: save_creative_draft overwrites
 * unconditionally, and load_creative_draft_value parses the stored text back into JSON.
 */
#include "storage/repos/optimizer_state.h"

#include <fmt/format.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "quor-core/try.h"
#include "storage/json_column.h"
#include "storage/own/sql_access.h"

namespace storage::repos {
namespace {

constexpr std::int64_t kMaxRevision = std::numeric_limits<std::int64_t>::max();

// Revisions are stored signed but returned unsigned. A negative stored value is reported as a
// conversion error of its column instead of being cast to a huge unsigned number.
std::expected<std::uint64_t, StorageError> read_revision(const Row& row, int column) {
  const std::int64_t revision = TRY(row.get<std::int64_t>(column));
  if (revision < 0) {
    return std::unexpected(
        Row::conversion_error(column, fmt::format("revision {} out of range", revision)));
  }
  return static_cast<std::uint64_t>(revision);
}

}  // namespace

std::expected<StoredOptimizerState, StorageError> map_optimizer_state_row(const Row& row) {
  StoredOptimizerState s;
  s.project_id = TRY(row.get<std::int64_t>(0));
  s.schema_version = TRY(row.get<std::uint32_t>(1));
  s.revision = TRY(read_revision(row, 2));
  s.state = TRY(read_json_column(row, 3));
  s.updated_at = TRY(row.get<quor_core::TimePoint>(4));
  return s;
}

std::expected<std::optional<StoredOptimizerState>, StorageError> get_optimizer_state(
    Connection& conn, std::int64_t project_id) {
  return sql_of(conn).query_one(
      "SELECT project_id, schema_version, revision, state, updated_at FROM optimizer_state "
      "WHERE project_id = ?1",
      map_optimizer_state_row, project_id);
}

std::expected<StoredOptimizerState, StorageError> save_optimizer_state(
    Connection& conn, std::int64_t project_id, const nlohmann::json& document,
    quor_core::TimePoint now) {
  const auto stored = TRY(get_optimizer_state(conn, project_id));
  // Example: a stored revision of 4 is passed on, and the guarded write stores 5.
  return save_optimizer_state_at(conn, project_id, document, stored ? stored->revision : 0, now);
}

std::expected<StoredOptimizerState, StorageError> save_optimizer_state_at(
    Connection& conn, std::int64_t project_id, const nlohmann::json& document,
    std::uint64_t expected_revision, quor_core::TimePoint now) {
  // Revisions are stored as signed 64-bit integers; one more would wrap.
  if (expected_revision >= static_cast<std::uint64_t>(kMaxRevision)) {
    return std::unexpected(StorageError::invalid("optimizer revision out of range"));
  }
  const std::string text = TRY(json_column_text(document));
  // The check above keeps this cast in range and leaves room for expected + 1. The largest
  // accepted value, max - 1, stores max.
  const auto expected = static_cast<std::int64_t>(expected_revision);
  // The WHERE guard applies only to the DO UPDATE branch. When no row exists, the insert happens
  // whatever `expected` is, storing expected + 1. When a row exists whose revision differs,
  // nothing changes and the count is 0.
  const std::int64_t changed = TRY(sql_of(conn).execute(
      "INSERT INTO optimizer_state (project_id, schema_version, revision, state, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (project_id) DO UPDATE SET "
      "schema_version = excluded.schema_version, revision = excluded.revision, "
      "state = excluded.state, updated_at = excluded.updated_at "
      "WHERE optimizer_state.revision = ?6",
      project_id, kOptimizerSchemaVersion, expected + 1, text, now, expected));
  // The guard kept the row: another writer saved since `expected_revision`
  // was read, and its document must not be taken for ours.
  if (changed == 0) {
    return std::unexpected(StorageError::Conflict{
        fmt::format("optimizer state {} was changed by another edit", project_id)});
  }
  // The row is read back so the result carries the new revision and the text exactly as the column
  // holds it.
  return found_or_not_found(TRY(get_optimizer_state(conn, project_id)), "optimizer state",
                            project_id);
}

std::expected<void, StorageError> delete_optimizer_state(Connection& conn,
                                                         std::int64_t project_id) {
  // The changed-row count is discarded, so deleting nothing still succeeds.
  TRY(sql_of(conn).execute("DELETE FROM optimizer_state WHERE project_id = ?1", project_id));
  return {};
}

std::expected<std::optional<nlohmann::json>, StorageError> load_creative_draft_value(
    Connection& conn, std::int64_t project_id) {
  const auto text = TRY(sql_of(conn).query_one(
      "SELECT draft FROM creative_drafts WHERE project_id = ?1",
      [](const Row& row) { return read_json_column<std::string>(row, 0); }, project_id));
  // A project with no draft row gets an empty optional, not an error.
  if (!text) return std::nullopt;
  // With exceptions off, invalid text gives a discarded value instead of throwing. It is checked
  // next and reported against column 0.
  nlohmann::json value = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded())
    return std::unexpected(Row::conversion_error(0, "creative draft is not JSON"));
  return value;
}

std::expected<void, StorageError> save_creative_draft(Connection& conn, std::int64_t project_id,
                                                      const nlohmann::json& draft,
                                                      quor_core::TimePoint now) {
  // The document is serialised before any SQL runs, so a failing conversion writes nothing.
  const std::string text = TRY(json_column_text(draft));
  TRY(sql_of(conn).execute(
      "INSERT INTO creative_drafts (project_id, draft, updated_at) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (project_id) DO UPDATE SET draft = excluded.draft, "
      "updated_at = excluded.updated_at",
      project_id, text, now));
  return {};
}

}  // namespace storage::repos
