#pragma once

// Rank alerts: a move of a project's rank for a keyword in a market, at most
// one per keyword, country and day. They are raised by rank checks, marked
// seen by the alert actions and deleted by retention once seen.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/day.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

struct RankAlertRow {
  std::int64_t id = 0;
  std::int64_t project_id = 0;
  std::int64_t keyword_id = 0;
  std::string country;
  std::string phrase;
  Day day;
  std::optional<std::uint32_t> from_rank;  // absent: not among the results
  std::optional<std::uint32_t> to_rank;
  quor_core::TimePoint created_at;
  std::optional<quor_core::TimePoint> seen_at;
};

// One entry of the alert list the user sees.
struct RankAlert {
  std::string id;          // decimal
  std::string project_id;  // decimal
  std::string keyword;     // the keyword's label, or the alert's phrase without the keyword
  std::string market;      // country code
  std::optional<std::uint32_t> from;
  std::optional<std::uint32_t> to;
  std::string at;  // RFC 3339 UTC, whole seconds
  bool read = false;

  friend bool operator==(const RankAlert&, const RankAlert&) = default;
};

// The most alerts listed, and the most newest rows read per project.
inline constexpr std::size_t kMaxRankAlerts = 200;

std::expected<RankAlertRow, StorageError> map_rank_alert_row(const Row& row);

// A rank alert to record; the country is stored normalised.
struct NewRankAlert {
  std::int64_t project_id = 0;
  std::int64_t keyword_id = 0;
  std::string country;
  std::string phrase;
  Day day;
  std::optional<std::uint32_t> from_rank;
  std::optional<std::uint32_t> to_rank;
  quor_core::TimePoint created_at;
};

// The stored row, or nothing when the keyword already has an alert for that
// country and day (the earlier one stays as it was). Invalid for a bad
// country before any write.
std::expected<std::optional<RankAlertRow>, StorageError> insert_rank_alert(
    Connection& conn, const NewRankAlert& alert);

// The project's newest rows by day, then id.
std::expected<std::vector<RankAlertRow>, StorageError> list_project_rank_alerts(
    Connection& conn, std::int64_t project_id, std::uint32_t limit);

// The alert list, newest creation first, at most kMaxRankAlerts entries from
// each project's kMaxRankAlerts newest rows. Alerts created at or before
// `cleared_at` (the time of the user's last "clear") are left out. The
// caller holds the lock.
std::expected<std::vector<RankAlert>, StorageError> collect_rank_alerts(
    Connection& conn, std::optional<quor_core::TimePoint> cleared_at);
// The rows of the same list, in the same order, with their exact creation
// times (the list's are whole seconds).
std::expected<std::vector<RankAlertRow>, StorageError> collect_rank_alert_rows(
    Connection& conn, std::optional<quor_core::TimePoint> cleared_at);

// Marks each alert read at `now`; one read before keeps its first time, and
// an id of no alert changes nothing. The caller holds the lock.
std::expected<void, StorageError> mark_rank_alerts_seen(Connection& conn,
                                                        std::span<const std::int64_t> ids,
                                                        quor_core::TimePoint now);

}  // namespace storage::repos
