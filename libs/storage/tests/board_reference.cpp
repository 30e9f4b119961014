/*
 * Builds the reference statements that the board and history tests compare against: plain SQL that
 * finds the app's rank with a json_each subquery instead of app_rank, put together from the
 * repository's shared fragments. Each statement is built once into a function-local static and
 * returned by reference.
 */
#include "libs/storage/tests/board_reference.h"

#include <utility>

#include "quor-core/try.h"

namespace storage::testing {
namespace {

// The rank is the 1-based array index of the first id equal to the project's store app id, or NULL
// when none matches; p is the projects alias the shared fragments use.
std::string json_each_rank(const std::string& alias) {
  return "(SELECT CAST(j.key AS INTEGER) + 1 FROM json_each(" + alias +
         ".result_ids) j WHERE j.value = p.store_app_id LIMIT 1)";
}

std::string point_columns(const std::string& alias) {
  return repos::point_columns(alias, json_each_rank(alias));
}

}  // namespace

// The first statement pairs each term with its newest page on or before ?2 and with an earlier
// page ?3 days back, falling back to the newest page before it; the second reads every page
// between ?2 and ?3, the third entry is left empty, and the popularity statement is the project's
// own.
const repos::BoardStatements& reference_board_statements() {
  static const repos::BoardStatements statements{
      "SELECT t.keyword_id, t.country, t.phrase, t.source, " + point_columns("sl") + ", " +
          point_columns("sp") + std::string(repos::kProjectTermsFrom) +
          " LEFT JOIN serp_snapshots sl ON sl.id = " + repos::newest_page("x.day <= ?2") +
          " LEFT JOIN serp_snapshots sp ON sp.id = COALESCE(" +
          repos::newest_page("x.day <= date(sl.day, '-' || ?3 || ' days')") + ", " +
          repos::newest_page("x.day < sl.day") +
          ") WHERE p.id = ?1 ORDER BY t.keyword_id, m.position",
      // CROSS JOIN as the read had it, so that SQLite starts from the
      // project's terms and not from every page of the store.
      "SELECT t.keyword_id, t.country, " + point_columns("s") +
          std::string(repos::kProjectTermsFrom) +
          " CROSS JOIN serp_snapshots s ON s.store = p.store AND s.country = t.country AND "
          "s.phrase = t.phrase AND s.day BETWEEN ?2 AND ?3 WHERE p.id = ?1 ORDER BY "
          "t.keyword_id, t.country, s.day",
      "",
      repos::project_board_statements().popularity,
  };
  return statements;
}

const std::string& reference_history_rows_sql() {
  static const std::string sql =
      "SELECT k.label, t.country, t.phrase, " + point_columns("s") +
      " FROM projects p JOIN keywords k ON k.project_id = p.id JOIN terms t ON t.keyword_id = "
      "k.id JOIN serp_snapshots s ON s.store = p.store AND s.country = t.country AND s.phrase = "
      "t.phrase AND s.day BETWEEN ?2 AND ?3 WHERE p.id = ?1 ORDER BY k.label COLLATE NOCASE, "
      "t.country, s.day";
  return sql;
}

// Reads the history keyword by keyword in label order and joins the parts, so the result can be
// matched row for row against the single reference statement.
std::expected<std::vector<repos::HistoryRow>, StorageError> history_by_keyword(
    Connection& conn, std::int64_t project_id, Day first, Day last) {
  std::vector<repos::HistoryRow> rows;
  for (const std::int64_t keyword : TRY(repos::list_keyword_ids_by_label(conn, project_id))) {
    for (repos::HistoryRow& row :
         TRY(repos::load_keyword_history_rows(conn, project_id, keyword, first, last))) {
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

}  // namespace storage::testing
