#pragma once

// Application settings and engine bookkeeping: one row per key, whose value
// is one JSON value. Rows are created by their first write and then only
// replaced. Every read goes to the database, so a saved value is seen by
// the next read.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/choices.h"
#include "quor-core/clock.h"
#include "quor-core/json/record.h"
#include "quor-core/time.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/error.h"
#include "storage/repos/projects.h"
#include "storage/shared_connection.h"

namespace storage::repos {

// The keys the system uses, with the JSON value each holds.
inline constexpr std::string_view kAppSettingsKey = "app.settings";            // object
inline constexpr std::string_view kCheckScheduleKey = "checks.auto_schedule";  // CheckSchedule
inline constexpr std::string_view kAppleDefaultMarketsKey = "markets.default.apple";  // [codes]
inline constexpr std::string_view kGoogleDefaultMarketsKey = "markets.default.google";
inline constexpr std::string_view kCheckSpeedKey = "checks.speed";      // "normal" | "fast"
inline constexpr std::string_view kMetricDriverKey = "metrics.driver";  // "popularity" | "estimate"
inline constexpr std::string_view kAlertMinDeltaKey = "alerts.min_delta";     // u32
inline constexpr std::string_view kAiConcurrencyKey = "ai.concurrency";       // u32
inline constexpr std::string_view kAlertChannelsKey = "alerts.channels";      // StoredAlertChannels
inline constexpr std::string_view kAlertsClearedAtKey = "alerts.cleared_at";  // time
inline constexpr std::string_view kDigestSentAtKey = "alerts.digest_sent_at";  // time
inline constexpr std::string_view kRetentionDayKey = "engine.retention_day";   // day text
inline constexpr std::string_view kOptimizeDayKey = "engine.optimize_day";     // day text
inline constexpr std::string_view kHistoryDaysKey = "retention.history_days";  // u32
inline constexpr std::uint32_t kDefaultHistoryDays = 400;

// "analytics.bucket.<project id>": the project's Play reports bucket (text).
std::string analytics_bucket_key(std::int64_t project_id);
// The default-markets key of the store.
std::string_view default_markets_key(quor_core::Store store);

// The stored JSON text of the key (used as given, not trimmed), or nothing.
std::expected<std::optional<std::string>, StorageError> read_setting_json(Connection& conn,
                                                                          std::string_view key);

// The key's value read as a T (anything quor_core::json::read_text reads),
// nothing without a row, or Json when the stored value is not a T.
template <typename T>
std::expected<std::optional<T>, StorageError> read_setting(Connection& conn, std::string_view key) {
  const auto text = TRY(read_setting_json(conn, key));
  if (!text) return std::nullopt;
  auto value = quor_core::json::read_text<T>(*text);
  if (!value) return std::unexpected(StorageError::Json{value.error().message()});
  return std::optional<T>(*std::move(value));
}

// Stores the value as compact JSON under the trimmed key (Invalid "setting
// key must not be empty"), replacing any earlier value.
std::expected<void, StorageError> write_setting(Connection& conn, std::string_view key,
                                                const nlohmann::json& value,
                                                quor_core::TimePoint now);
// The same for a value whose key order is part of its stored form.
std::expected<void, StorageError> write_setting(Connection& conn, std::string_view key,
                                                const nlohmann::ordered_json& value,
                                                quor_core::TimePoint now);

std::expected<std::optional<std::string>, StorageError> read_setting_text(Connection& conn,
                                                                          std::string_view key);
std::expected<void, StorageError> write_setting_text(Connection& conn, std::string_view key,
                                                     std::string_view text,
                                                     quor_core::TimePoint now);

// Times are RFC 3339 strings: written in UTC with "Z" and a fraction only
// when it is not zero (3, 6 or 9 digits), read with any offset.
std::expected<std::optional<quor_core::TimePoint>, StorageError> read_setting_time(
    Connection& conn, std::string_view key);
std::expected<void, StorageError> write_setting_time(Connection& conn, std::string_view key,
                                                     quor_core::TimePoint time,
                                                     quor_core::TimePoint now);
// "2025-03-01T08:15:00.250Z"
std::string setting_time_text(quor_core::TimePoint time);

// The global automatic check schedule; Off without a row.
std::expected<quor_core::CheckSchedule, StorageError> read_check_schedule(Connection& conn);
std::expected<void, StorageError> write_check_schedule(Connection& conn,
                                                       quor_core::CheckSchedule schedule,
                                                       quor_core::TimePoint now);

// The store's default markets as stored (not checked against the market
// tables); empty without a row.
std::expected<std::vector<std::string>, StorageError> read_default_markets(Connection& conn,
                                                                           quor_core::Store store);
// `key` is default_markets_key of the store.
std::expected<void, StorageError> write_default_markets(Connection& conn, std::string_view key,
                                                        std::span<const std::string> markets,
                                                        quor_core::TimePoint now);

// The alert channels as stored under kAlertChannelsKey. The Slack webhook
// address itself is in the secret storage, never here.
struct StoredAlertChannels {
  std::optional<std::string> slack_ref;   // secret-storage reference of the webhook
  std::optional<std::string> slack_hint;  // the address's last characters, for display
  bool email = false;
  quor_core::AlertDigest digest = quor_core::AlertDigest::Instant;
  std::optional<std::string> last_error;  // of the last delivery

  friend bool operator==(const StoredAlertChannels&, const StoredAlertChannels&) = default;
};

// Take the lock for the one read or write. A missing row reads as the
// default record; a key it does not know is ignored, a repeated key or a
// digest other than "instant" or "daily" fails with Json.
std::expected<StoredAlertChannels, StorageError> read_alert_channels(const SharedConnection& db);
std::expected<void, StorageError> write_alert_channels(const SharedConnection& db,
                                                       const quor_core::Clock& clock,
                                                       const StoredAlertChannels& channels);

// Records a delivery's failure text (none: every channel worked) as the
// channels' last error, in one hold of the lock. `delivered_with` is what
// the delivery read before it sent: when a save has changed the channels
// since, the outcome is about settings that are gone and nothing is written
// (the save cleared the error). Nothing is written either when the stored
// error already equals `last_error`.
std::expected<void, StorageError> record_alert_delivery(
    const SharedConnection& db, const quor_core::Clock& clock,
    const StoredAlertChannels& delivered_with, const std::optional<std::string>& last_error);

// The JSON form of the stored alert channels.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<StoredAlertChannels>);

}  // namespace storage::repos
