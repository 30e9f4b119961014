/*
 * Checks insert_check_log, which writes one row per ranking check with its store, country, phrase,
 * outcome, optional error, job and duration. The fixture creates a project and a check job with id
 * 7; entry builds a log entry around them with a padded country and phrase, and stored reads the
 * single row's outcome, error and job back as one string. Tests delete the table's rows between
 * cases so stored always sees one row.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/check_log.h"

namespace storage::repos {
namespace {

using namespace std::chrono_literals;
using storage::testing::ok;
using storage::testing::query_int;

class CheckLogTest : public storage::testing::StorageTest {
 protected:
  void SetUp() override {
    project_ = add_project("1");
    ok(sql_of(conn()).execute(
        "INSERT INTO jobs (id, kind, project_id, created_at) VALUES (7, 'check', ?1, 0)",
        project_));
  }

  // The country is padded and uppercase to show it being normalised; the phrase is padded too but
  // is kept as given.
  CheckLogEntry entry(CheckOutcome outcome, std::string error = "") const {
    return CheckLogEntry{.project_id = project_,
                         .job_id = 7,
                         .store = quor_core::Store::Google,
                         .country = " US ",
                         .phrase = " Sleep Timer ",
                         .outcome = outcome,
                         .error = std::move(error),
                         .duration = 1500ms};
  }

  // "outcome|error|job_id" of the one row, NULL as "-".
  std::string stored() {
    // Gives "no row" when the table is empty, so a missing insert fails the comparison rather than
    // the read.
    return ok(sql_of(conn()).query_one(
                  "SELECT outcome || '|' || COALESCE(error, '-') || '|' || COALESCE(job_id, '-') "
                  "FROM check_log",
                  [](const Row& r) { return r.get<std::string>(0); }))
        .value_or("no row");
  }

  std::int64_t project_ = 0;
};

// Cached and Fetched drop the error text given to them; Failed and RateLimited keep it.
TEST_F(CheckLogTest, StoresTheOutcomeTextAndTheErrorOnlyForFailures) {
  const std::vector<std::tuple<CheckOutcome, std::string, std::string>> cases = {
      {CheckOutcome::Fetched, "", "fetched|-|7"},
      {CheckOutcome::Cached, "ignored", "cached|-|7"},
      {CheckOutcome::Failed, "stopped", "failed|stopped|7"},
      {CheckOutcome::RateLimited, "slow down", "rate_limited|slow down|7"},
  };
  for (const auto& [outcome, error, want] : cases) {
    ok(insert_check_log(conn(), entry(outcome, error), quor_core::TimePoint{}));
    EXPECT_EQ(stored(), want);
    ok(sql_of(conn()).execute("DELETE FROM check_log"));
  }
}

TEST_F(CheckLogTest, NormalisesTheCountryAndKeepsEverythingElseAsGiven) {
  CheckLogEntry e = entry(CheckOutcome::Fetched);
  ok(insert_check_log(conn(), e, quor_core::from_unix_millis(42)));
  e.duration = -3ms;  // a clock that went back
  // This negative duration is stored as 0 ms.
  ok(insert_check_log(conn(), e, quor_core::from_unix_millis(43)));
  const auto rows = ok(sql_of(conn()).query_all(
      "SELECT store || '|' || country || '|' || phrase || '|' || checked_at, duration_ms "
      "FROM check_log ORDER BY checked_at",
      [](const Row& r) -> std::expected<std::pair<std::string, std::int64_t>, StorageError> {
        return std::pair(TRY(r.get<std::string>(0)), TRY(r.get<std::int64_t>(1)));
      }));
  ASSERT_EQ(rows.size(), 2u);
  // The country is trimmed and lowercased, the phrase keeps its spaces, and checked_at holds the
  // given millis.
  EXPECT_EQ(rows[0].first, "google|us| Sleep Timer |42");
  EXPECT_EQ(rows[0].second, 1500);
  EXPECT_EQ(rows[1].second, 0);

  // A three-letter code is refused and adds no row, so the count stays at 2.
  e.country = "usa";
  EXPECT_EQ(insert_check_log(conn(), e, quor_core::TimePoint{}).error().message(),
            "invalid input: invalid country code 'usa'");
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM check_log"), 2);
}

TEST_F(CheckLogTest, RowsOutliveTheirJobButNotTheirProject) {
  CheckLogEntry without_job = entry(CheckOutcome::Fetched);
  // A job id of 0 is stored as NULL.
  without_job.job_id = 0;
  ok(insert_check_log(conn(), without_job, quor_core::TimePoint{}));
  EXPECT_EQ(stored(), "fetched|-|-");
  ok(sql_of(conn()).execute("DELETE FROM check_log"));

  ok(insert_check_log(conn(), entry(CheckOutcome::Fetched), quor_core::TimePoint{}));
  // Deleting the job keeps the log row and clears its job; deleting the project then removes the
  // row.
  ok(sql_of(conn()).execute("DELETE FROM jobs WHERE id = 7"));
  EXPECT_EQ(stored(), "fetched|-|-");
  ok(sql_of(conn()).execute("DELETE FROM projects WHERE id = ?1", project_));
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM check_log"), 0);
}

}  // namespace
}  // namespace storage::repos
