/*
 * Stores popularity scores, one row per store, country, phrase and source, plus one account per
 * popularity source. Batches of scores go through upsert_score inside run_atomic. Every score read
 * shares kSelectScores, whose column order map_popularity_row reads by index 0 to 6. Account reads
 * reuse the shared account columns via map_account_columns, with source appended at index 8.
 * Setting a status requires the account to exist, while both deletes succeed on missing rows.
 */
#include "storage/repos/popularity.h"

#include <cmath>

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/sql.h"
#include "storage/sql_text.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

const std::string kSelectScores =
    sql_text("SELECT", sql_text(kPopularityColumns, "FROM popularity"));
// kAccountColumns is joined directly to "source", so its text must end with a separator for the
// SQL to be valid. Source lands at index 8, which is where map_popularity_account_row reads it.
const std::string kSelectAccounts =
    sql_text("SELECT", std::string(kAccountColumns) + "source FROM popularity_accounts");

std::expected<void, StorageError> upsert_score(Connection& conn, const PopularityScore& score) {
  // Only the upper bound is checked here: 100 passes and 101 fails.
  if (score.score > 100) {
    return std::unexpected(StorageError::invalid("popularity score must be 0..=100"));
  }
  // Both infinity and NaN are refused before this score writes anything.
  if (!std::isfinite(score.raw)) {
    return std::unexpected(StorageError::invalid("popularity raw value must be finite"));
  }
  // Country and phrase are also checked before the statement runs. When a later score fails,
  // run_atomic is what undoes the earlier scores of the batch.
  const std::string country = TRY(normalize_country(score.market.country));
  const std::string phrase = TRY(required_text("phrase", score.phrase));
  auto insert = TRY(sql_of(conn).prepare_cached(
      "INSERT INTO popularity (store, country, phrase, source, score, raw, fetched_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (store, country, phrase, source) "
      "DO UPDATE SET score = excluded.score, raw = excluded.raw, fetched_at = "
      "excluded.fetched_at"));
  TRY(insert.execute(score.market.store, country, phrase, score.source, score.score, score.raw,
                     score.fetched_at));
  return {};
}

}  // namespace

std::expected<PopularityScore, StorageError> map_popularity_row(const Row& row) {
  PopularityScore s;
  s.market.store = TRY(row.get<quor_core::Store>(0));
  s.market.country = TRY(row.get<std::string>(1));
  s.phrase = TRY(row.get<std::string>(2));
  s.source = TRY(row.get<quor_core::PopularitySource>(3));
  s.score = TRY(row.get<std::uint8_t>(4));
  s.raw = TRY(row.get<double>(5));
  s.fetched_at = TRY(row.get<quor_core::TimePoint>(6));
  return s;
}

std::expected<PopularityAccount, StorageError> map_popularity_account_row(const Row& row) {
  PopularityAccount account{TRY(map_account_columns(row))};
  account.source = TRY(row.get<quor_core::PopularitySource>(8));
  return account;
}

std::expected<std::size_t, StorageError> upsert_popularity_scores(
    Connection& conn, std::span<const PopularityScore> scores) {
  // The first failing TRY returns its error out of the lambda and run_atomic keeps none of the
  // batch. Example: with three scores where the second has a NaN raw value, the first is undone
  // and the call fails. On success, the count is the input size, repeats included.
  return run_atomic(conn, [&]() -> std::expected<std::size_t, StorageError> {
    for (const PopularityScore& score : scores) TRY(upsert_score(conn, score));
    return scores.size();
  });
}

std::expected<std::vector<PopularityScore>, StorageError> popularity_by_source(
    Connection& conn, quor_core::PopularitySource source) {
  // The statement text is a function-local static, so it is built once on the first call.
  static const std::string sql =
      sql_text(kSelectScores, "WHERE source = ?1 ORDER BY store, country, phrase");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_all(map_popularity_row, source);
}

std::expected<std::vector<PopularityScore>, StorageError> popularity_for_phrase(
    Connection& conn, quor_core::Store store, std::string_view country, std::string_view phrase) {
  static const std::string sql =
      sql_text(kSelectScores, "WHERE store = ?1 AND country = ?2 AND phrase = ?3 ORDER BY source");
  // The country is normalised as on write, so an invalid code fails before querying. The phrase is
  // only trimmed of white space.
  const std::string code = TRY(normalize_country(country));
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_all(map_popularity_row, store, code, trim_white_space(phrase));
}

std::expected<std::optional<PopularityAccount>, StorageError> get_popularity_account(
    Connection& conn, quor_core::PopularitySource source) {
  return sql_of(conn).query_one(sql_text(kSelectAccounts, "WHERE source = ?1"),
                                map_popularity_account_row, source);
}

std::expected<std::vector<PopularityAccount>, StorageError> list_popularity_accounts(
    Connection& conn) {
  static const std::string sql = sql_text(kSelectAccounts, "ORDER BY id");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_all(map_popularity_account_row);
}

std::expected<PopularityAccount, StorageError> upsert_popularity_account(
    Connection& conn, quor_core::PopularitySource source, const NewAccount& account,
    quor_core::TimePoint now) {
  // Validation runs first, so a rejected account writes nothing.
  const NewAccount checked = TRY(validate_new_account(account));
  // `now` is bound once as ?5 and fills both time columns of a new row. The update branch takes
  // only updated_at from it.
  TRY(sql_of(conn).execute(
      "INSERT INTO popularity_accounts (source, label, identity, keychain_ref, created_at, "
      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5) ON CONFLICT (source) DO UPDATE SET "
      "label = excluded.label, identity = excluded.identity, keychain_ref = excluded.keychain_ref, "
      "status = NULL, updated_at = excluded.updated_at",
      source, checked.label, checked.identity, checked.keychain_ref, now));
  // The account is read back by source. The key in a not-found error is the literal "upserted",
  // not the source.
  return found_or_not_found(TRY(get_popularity_account(conn, source)), "popularity account",
                            "upserted");
}

std::expected<void, StorageError> set_popularity_account_status(Connection& conn,
                                                                quor_core::PopularitySource source,
                                                                std::string_view status,
                                                                quor_core::TimePoint time) {
  const auto changed = TRY(sql_of(conn).execute(
      "UPDATE popularity_accounts SET status = ?2, last_tested_at = ?3, updated_at = ?3 "
      "WHERE source = ?1",
      source, status, time));
  // An UPDATE matching no account changes 0 rows. Unlike the deletes, that case is reported as
  // NotFound with the source's text.
  if (changed == 0) {
    return std::unexpected(
        StorageError::NotFound{"popularity account", std::string(quor_core::to_text(source))});
  }
  return {};
}

std::expected<void, StorageError> delete_popularity_account(Connection& conn,
                                                            quor_core::PopularitySource source) {
  auto stmt = TRY(sql_of(conn).prepare_cached("DELETE FROM popularity_accounts WHERE source = ?1"));
  // The count is ignored, so a source without an account is no error.
  TRY(stmt.execute(source));
  return {};
}

std::expected<void, StorageError> delete_popularity_scores(Connection& conn,
                                                           quor_core::PopularitySource source) {
  auto stmt = TRY(sql_of(conn).prepare_cached("DELETE FROM popularity WHERE source = ?1"));
  // Removes the source's scores in every store and country and leaves its account in place.
  TRY(stmt.execute(source));
  return {};
}

}  // namespace storage::repos
