/*
 * Reads and writes the terms table, which holds one row per keyword and country. Each function
 * that takes a country runs it through normalize_country first, so lookups, upserts and deletes
 * all key on the same normalised code. upsert_term writes its row and then reads it back through
 * get_keyword_term, and every term query shares map_term_row for its column order.
 */
#include "storage/repos/terms.h"

#include <fmt/format.h>

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/values.h"

namespace storage::repos {

// Reads columns by position, so every SELECT handed this mapper must list id, keyword_id, country,
// phrase, source, created_at and updated_at in that order.
std::expected<Term, StorageError> map_term_row(const Row& row) {
  Term t;
  t.id = TRY(row.get<std::int64_t>(0));
  t.keyword_id = TRY(row.get<std::int64_t>(1));
  t.country = TRY(row.get<std::string>(2));
  t.phrase = TRY(row.get<std::string>(3));
  // Fails if the stored text is not one of the TermSource texts.
  t.source = TRY(row.get<TermSource>(4));
  t.created_at = TRY(row.get<quor_core::TimePoint>(5));
  t.updated_at = TRY(row.get<quor_core::TimePoint>(6));
  return t;
}

std::expected<std::optional<Term>, StorageError> get_keyword_term(Connection& conn,
                                                                  std::int64_t keyword_id,
                                                                  std::string_view country) {
  const std::string code = TRY(normalize_country(country));
  return sql_of(conn).query_one(
      "SELECT id, keyword_id, country, phrase, source, created_at, updated_at FROM terms "
      "WHERE keyword_id = ?1 AND country = ?2",
      map_term_row, keyword_id, code);
}

std::expected<Term, StorageError> upsert_term(Connection& conn, std::int64_t keyword_id,
                                              std::string_view country, std::string_view phrase,
                                              TermSource source, quor_core::TimePoint now) {
  const std::string code = TRY(normalize_country(country));
  const std::string trimmed = TRY(required_text("phrase", phrase));
  // ?5 fills both created_at and updated_at on insert. On a conflict only phrase, source and
  // updated_at change, so the row keeps its id and created_at.
  TRY(sql_of(conn).execute(
      "INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?5) ON CONFLICT (keyword_id, country) DO UPDATE SET "
      "phrase = excluded.phrase, source = excluded.source, updated_at = excluded.updated_at",
      keyword_id, code, trimmed, source, now));
  // Reads the row back so the caller gets it as stored. A missing row becomes a not-found error
  // keyed by the keyword id and the normalised code, joined with a slash.
  return found_or_not_found(TRY(get_keyword_term(conn, keyword_id, code)), "term",
                            fmt::format("{}/{}", keyword_id, code));
}

std::expected<bool, StorageError> delete_term(Connection& conn, std::int64_t keyword_id,
                                              std::string_view country) {
  const std::string code = TRY(normalize_country(country));
  const auto deleted = TRY(sql_of(conn).execute(
      "DELETE FROM terms WHERE keyword_id = ?1 AND country = ?2", keyword_id, code));
  // execute yields the count of changed rows, so 0 means no term matched.
  return deleted > 0;
}

std::expected<std::vector<Term>, StorageError> list_project_terms(Connection& conn,
                                                                  std::int64_t project_id) {
  return sql_of(conn).query_all(
      "SELECT t.id, t.keyword_id, t.country, t.phrase, t.source, t.created_at, t.updated_at "
      "FROM terms t JOIN keywords k ON k.id = t.keyword_id WHERE k.project_id = ?1 "
      "ORDER BY t.keyword_id, t.country",
      map_term_row, project_id);
}

std::expected<std::vector<MarketPhrase>, StorageError> list_project_market_phrases(
    Connection& conn, std::int64_t project_id) {
  // Cached, so repeated calls reuse the compiled statement. The join on project_markets drops
  // terms whose country is not one of the project's markets, hidden keywords are left out, and
  // DISTINCT folds the same pair from several keywords into one.
  auto stmt = TRY(sql_of(conn).prepare_cached(
      "SELECT DISTINCT t.country, t.phrase FROM terms t JOIN keywords k ON k.id = t.keyword_id "
      "JOIN project_markets m ON m.project_id = k.project_id AND m.country = t.country "
      "WHERE k.project_id = ?1 AND k.hidden = 0 ORDER BY t.country, t.phrase"));
  return stmt.query_all(
      [](const Row& row) -> std::expected<MarketPhrase, StorageError> {
        return MarketPhrase{TRY(row.get<std::string>(0)), TRY(row.get<std::string>(1))};
      },
      project_id);
}

}  // namespace storage::repos
