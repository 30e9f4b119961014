/*
 * Writes one check_log row per looked-up phrase. The country goes through normalize_country, which
 * can fail, and a job id of 0 or below is stored as NULL. The error text is stored only for failed
 * and rate-limited outcomes, and the statement comes from the connection's prepared-statement
 * cache.
 */
#include "storage/repos/check_log.h"

#include <algorithm>

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

// Fetched and Cached entries store NULL even when entry.error holds text; Failed and RateLimited
// store the text as it is, an empty one included.
std::optional<std::string_view> error_to_sql(const CheckLogEntry& entry) {
  const bool failed =
      entry.outcome == CheckOutcome::Failed || entry.outcome == CheckOutcome::RateLimited;
  if (!failed) return std::nullopt;
  return entry.error;
}

}  // namespace

std::expected<void, StorageError> insert_check_log(Connection& conn, const CheckLogEntry& entry,
                                                   quor_core::TimePoint now) {
  const std::string country = TRY(normalize_country(entry.country));
  // For example, a job_id of 0 or -3 binds NULL and 12 binds 12.
  const auto job_id = entry.job_id > 0 ? std::optional<std::int64_t>(entry.job_id) : std::nullopt;
  // One row per checked phrase: cached.
  auto stmt = TRY(sql_of(conn).prepare_cached(
      "INSERT INTO check_log (project_id, job_id, store, country, phrase, outcome, error, "
      "duration_ms, checked_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
  // A negative duration such as -5 ms is written as 0.
  TRY(stmt.execute(entry.project_id, job_id, entry.store, country, entry.phrase, entry.outcome,
                   error_to_sql(entry), std::max<std::int64_t>(entry.duration.count(), 0), now));
  return {};
}

}  // namespace storage::repos
