/*
 * Stores rank alerts and builds the alert list from them. insert_rank_alert relies on the
 * (keyword_id, country, day) conflict to drop duplicates, and mark_rank_alerts_seen sets seen_at
 * only once. Both list functions go through read_candidates, which gathers each project's newest
 * rows in list_projects order. They then go through select_listed, which filters by the clear
 * time, sorts by creation time and caps the count. collect_rank_alerts also reads keyword labels
 * to name each entry.
 */
#include "storage/repos/rank_alerts.h"

#include <algorithm>
#include <unordered_map>

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/repos/keywords.h"
#include "storage/repos/projects.h"
#include "storage/sql_text.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

// The column order matches the indexes map_rank_alert_row reads, 0 for id up to 9 for seen_at.
constexpr std::string_view kSelectRankAlerts =
    "SELECT id, project_id, keyword_id, country, phrase, day, from_rank, to_rank, created_at, "
    "seen_at FROM rank_alerts";

// What the list is built from.
struct AlertCandidates {
  std::vector<RankAlertRow> rows;                        // project list order, newest first
  std::unordered_map<std::int64_t, std::string> labels;  // by keyword id
};

// Skip leaves out the per-project keyword queries when only the rows are needed.
enum class Labels : bool { Skip, Read };

std::expected<AlertCandidates, StorageError> read_candidates(Connection& conn, Labels labels) {
  AlertCandidates candidates;
  for (const Project& project : TRY(list_projects(conn))) {
    // Each project gives up to kMaxRankAlerts rows, so three projects can give 600 candidates
    // before select_listed trims them to 200.
    for (RankAlertRow& row : TRY(list_project_rank_alerts(conn, project.id, kMaxRankAlerts))) {
      candidates.rows.push_back(std::move(row));
    }
    if (labels == Labels::Skip) continue;
    for (Keyword& keyword : TRY(list_keywords(conn, project.id))) {
      // emplace keeps the first label when a keyword id is seen again.
      candidates.labels.emplace(keyword.id, std::move(keyword.label));
    }
  }
  return candidates;
}

// The rows the list shows, from the candidates in project list order.
std::vector<RankAlertRow> select_listed(std::vector<RankAlertRow> rows,
                                        std::optional<quor_core::TimePoint> cleared_at) {
  if (cleared_at) {
    // An alert created exactly at the clear time counts as cleared and is dropped.
    std::erase_if(rows, [&](const RankAlertRow& row) { return row.created_at <= *cleared_at; });
  }
  // Stable: alerts of one instant keep the project list order.
  std::stable_sort(rows.begin(), rows.end(), [](const RankAlertRow& a, const RankAlertRow& b) {
    return a.created_at > b.created_at;
  });
  // The cut comes after sorting, so the newest alerts across all projects are the ones kept.
  rows.resize(std::min(rows.size(), kMaxRankAlerts));
  return rows;
}

RankAlert to_rank_alert(const RankAlertRow& row,
                        const std::unordered_map<std::int64_t, std::string>& labels) {
  // An alert whose keyword id has no label in the map shows the phrase stored with the alert
  // instead.
  const auto label = labels.find(row.keyword_id);
  return RankAlert{
      .id = std::to_string(row.id),
      .project_id = std::to_string(row.project_id),
      .keyword = label != labels.end() ? label->second : row.phrase,
      .market = row.country,
      .from = row.from_rank,
      .to = row.to_rank,
      .at = quor_core::rfc3339_seconds(row.created_at),
      .read = row.seen_at.has_value(),
  };
}

}  // namespace

std::expected<RankAlertRow, StorageError> map_rank_alert_row(const Row& row) {
  RankAlertRow a;
  a.id = TRY(row.get<std::int64_t>(0));
  a.project_id = TRY(row.get<std::int64_t>(1));
  a.keyword_id = TRY(row.get<std::int64_t>(2));
  a.country = TRY(row.get<std::string>(3));
  a.phrase = TRY(row.get<std::string>(4));
  a.day = TRY(read_day_column(row, 5));
  a.from_rank = TRY(row.get<std::optional<std::uint32_t>>(6));
  a.to_rank = TRY(row.get<std::optional<std::uint32_t>>(7));
  a.created_at = TRY(row.get<quor_core::TimePoint>(8));
  a.seen_at = TRY(row.get<std::optional<quor_core::TimePoint>>(9));
  return a;
}

std::expected<std::optional<RankAlertRow>, StorageError> insert_rank_alert(
    Connection& conn, const NewRankAlert& alert) {
  const std::string country = TRY(normalize_country(alert.country));
  const std::int64_t inserted = TRY(sql_of(conn).execute(
      "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, from_rank, to_rank, "
      "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
      "ON CONFLICT (keyword_id, country, day) DO NOTHING",
      alert.project_id, alert.keyword_id, country, alert.phrase, format_day(alert.day),
      alert.from_rank, alert.to_rank, alert.created_at));
  // execute returns the changed row count, so 0 means the conflict clause skipped the insert and
  // the stored alert stays as it was.
  if (inserted == 0) return std::nullopt;
  // The new row is read back by its rowid, so the result includes the id the database assigned and
  // the unset seen_at.
  return sql_of(conn).query_one(sql_text(kSelectRankAlerts, "WHERE id = ?1"), map_rank_alert_row,
                                conn.last_insert_rowid());
}

std::expected<std::vector<RankAlertRow>, StorageError> list_project_rank_alerts(
    Connection& conn, std::int64_t project_id, std::uint32_t limit) {
  static const std::string sql =
      sql_text(kSelectRankAlerts, "WHERE project_id = ?1 ORDER BY day DESC, id DESC LIMIT ?2");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_all(map_rank_alert_row, project_id, limit);
}

std::expected<std::vector<RankAlert>, StorageError> collect_rank_alerts(
    Connection& conn, std::optional<quor_core::TimePoint> cleared_at) {
  AlertCandidates candidates = TRY(read_candidates(conn, Labels::Read));
  std::vector<RankAlert> alerts;
  // The labels come from every project's keywords and are read before the rows are trimmed.
  for (const RankAlertRow& row : select_listed(std::move(candidates.rows), cleared_at)) {
    alerts.push_back(to_rank_alert(row, candidates.labels));
  }
  return alerts;
}

std::expected<std::vector<RankAlertRow>, StorageError> collect_rank_alert_rows(
    Connection& conn, std::optional<quor_core::TimePoint> cleared_at) {
  AlertCandidates candidates = TRY(read_candidates(conn, Labels::Skip));
  // The rows go through the same selection as collect_rank_alerts, minus the keyword reads, so
  // their order matches that list entry for entry.
  return select_listed(std::move(candidates.rows), cleared_at);
}

std::expected<void, StorageError> mark_rank_alerts_seen(Connection& conn,
                                                        std::span<const std::int64_t> ids,
                                                        quor_core::TimePoint now) {
  // Each id is its own UPDATE outside any atomic run, so an error stops the loop with the earlier
  // ids already marked. An empty span changes nothing.
  for (const std::int64_t id : ids) {
    TRY(sql_of(conn).execute(
        "UPDATE rank_alerts SET seen_at = ?2 WHERE id = ?1 AND seen_at IS NULL", id, now));
  }
  return {};
}

}  // namespace storage::repos
