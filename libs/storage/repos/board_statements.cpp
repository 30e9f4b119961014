#include "storage/repos/board_statements.h"

#include "storage/repos/popularity.h"
#include "storage/sql_text.h"

namespace storage::repos {
namespace {

std::string market_rows_sql(const std::string& keyword_filter) {
  return "SELECT t.keyword_id, t.country, t.phrase, t.source, " +
         point_columns("sl", app_rank_of("sl")) + ", " + point_columns("sp", app_rank_of("sp")) +
         std::string(kProjectTermsFrom) +
         " LEFT JOIN serp_snapshots sl ON sl.id = " + newest_page("x.day <= ?2") +
         " LEFT JOIN serp_snapshots sp ON sp.id = COALESCE(" +
         newest_page("x.day <= date(sl.day, '-' || ?3 || ' days')") + ", " +
         newest_page("x.day < sl.day") + ") WHERE p.id = ?1" + keyword_filter +
         " ORDER BY t.keyword_id, m.position";
}

// CROSS JOIN keeps SQLite from driving the join from every page of the
// store; the pages come from the points index in day order without
// touching the table.
std::string history_sql(const std::string& keyword_filter) {
  return "SELECT t.keyword_id, t.country, " + point_columns("s", app_rank_of("s")) +
         std::string(kProjectTermsFrom) +
         " CROSS JOIN serp_snapshots s ON s.store = p.store AND s.country = t.country AND "
         "s.phrase = t.phrase AND s.day BETWEEN ?2 AND ?3 WHERE p.id = ?1" +
         keyword_filter + " ORDER BY k.id, t.country, s.day";
}

std::string popularity_sql(const std::string& keyword_filter) {
  return "SELECT DISTINCT pop." + prefix_column_list(kPopularityColumns, "pop") +
         " FROM popularity pop JOIN projects p ON p.id = ?1 AND pop.store = p.store JOIN "
         "keywords k ON k.project_id = p.id JOIN terms t ON t.keyword_id = k.id AND t.country = "
         "pop.country AND t.phrase = pop.phrase" +
         keyword_filter + " ORDER BY pop.country, pop.phrase, pop.source";
}

}  // namespace

// Keywords come by id from their project index, terms by (keyword,
// country) from their unique index, so rows ordered by k.id, t.country need
// no sort.
const std::string_view kProjectTermsFrom =
    " FROM projects p JOIN keywords k ON k.project_id = p.id JOIN terms t ON t.keyword_id = k.id "
    "JOIN project_markets m ON m.project_id = p.id AND m.country = t.country";

// The points index holds every column the search needs.
std::string newest_page(const std::string& condition) {
  return "(SELECT x.id FROM serp_snapshots x WHERE x.store = p.store AND x.country = t.country "
         "AND x.phrase = t.phrase AND " +
         condition + " ORDER BY x.day DESC LIMIT 1)";
}

std::string app_rank_of(const std::string& alias) {
  return "app_rank(" + alias + ".result_ids, p.store_app_id)";
}

std::string point_columns(const std::string& alias, const std::string& rank) {
  return alias + ".day, " + rank + ", " + alias + ".volume, " + alias + ".difficulty, " + alias +
         ".checked_at";
}

const BoardStatements& project_board_statements() {
  static const BoardStatements statements{market_rows_sql(""), history_sql(""),
                                          history_sql(" AND k.id BETWEEN ?4 AND ?5"),
                                          popularity_sql("")};
  return statements;
}

const BoardStatements& keyword_board_statements() {
  static const BoardStatements statements{market_rows_sql(" AND k.id = ?4"),
                                          history_sql(" AND k.id = ?4"), "",
                                          popularity_sql(" WHERE k.id = ?2")};
  return statements;
}

}  // namespace storage::repos
