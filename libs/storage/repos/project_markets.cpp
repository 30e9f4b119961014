/*
 * Keeps each project's ordered country list in project_markets, where a position column records
 * the order. replace_project_markets first checks the project exists, then normalises and
 * de-duplicates the codes. It then deletes and re-inserts the whole list in one atomic step.
 * list_project_markets returns the codes by position.
 */
#include "storage/repos/project_markets.h"

#include <algorithm>
#include <cstddef>

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/repos/projects.h"
#include "storage/sql.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

std::expected<std::vector<std::string>, StorageError> normalized_unique(
    std::span<const std::string> countries) {
  std::vector<std::string> codes;
  for (const std::string& text : countries) {
    // Repeats are found after normalisation, so two inputs that normalise to one code keep only
    // the first. The linear search makes this quadratic in the list length.
    std::string code = TRY(normalize_country(text));
    if (std::find(codes.begin(), codes.end(), code) == codes.end())
      codes.push_back(std::move(code));
  }
  return codes;
}

}  // namespace

std::expected<std::vector<std::string>, StorageError> replace_project_markets(
    Connection& conn, std::int64_t project_id, std::span<const std::string> countries) {
  // An unknown project fails here, before validation or any write.
  TRY(get_project(conn, project_id));
  const std::vector<std::string> codes = TRY(normalized_unique(countries));
  // The delete and the inserts run inside run_atomic, so a failed insert leaves the old list. An
  // empty input clears the list.
  TRY(run_atomic(conn, [&]() -> std::expected<void, StorageError> {
    TRY(sql_of(conn).execute("DELETE FROM project_markets WHERE project_id = ?1", project_id));
    auto insert = TRY(sql_of(conn).prepare_cached(
        "INSERT INTO project_markets (project_id, country, position) VALUES (?1, ?2, ?3)"));
    for (std::size_t i = 0; i < codes.size(); ++i) {
      // The position is the 0-based index in the de-duplicated list, which is what the read orders
      // by.
      TRY(insert.execute(project_id, codes[i], static_cast<std::int64_t>(i)));
    }
    return {};
  }));
  return codes;
}

std::expected<std::vector<std::string>, StorageError> list_project_markets(
    Connection& conn, std::int64_t project_id) {
  auto stmt = TRY(sql_of(conn).prepare_cached(
      "SELECT country FROM project_markets WHERE project_id = ?1 ORDER BY position"));
  return stmt.query_all([](const Row& row) { return row.get<std::string>(0); }, project_id);
}

}  // namespace storage::repos
