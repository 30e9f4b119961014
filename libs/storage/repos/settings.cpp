/*
 * Keeps settings as JSON text in a key-value table. Every write goes through store_setting, which
 * checks the key, serialises the value compactly and upserts it with its updated_at. Reads use
 * read_setting_json for the raw text or the read_setting template for a typed value, and each
 * typed reader picks its own default for a missing key. The alert-channel functions take a
 * SharedConnection and lock it themselves for both the read and the write.
 */
#include "storage/repos/settings.h"

#include <fmt/format.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "quor-core/try.h"
#include "storage/json_column.h"
#include "storage/own/sql_access.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

// The two overloads let store_setting serialise either JSON type; ordered_json keeps keys in
// insertion order.
std::expected<std::string, StorageError> compact_text(const nlohmann::json& value) {
  return json_column_text(value);
}

std::expected<std::string, StorageError> compact_text(const nlohmann::ordered_json& value) {
  return ordered_json_column_text(value);
}

template <typename Json>
std::expected<void, StorageError> store_setting(Connection& conn, std::string_view key,
                                                const Json& value, quor_core::TimePoint now) {
  // The key and the value are both checked and serialised before the write, so a bad key or value
  // stores nothing.
  const std::string trimmed = TRY(required_text("setting key", key));
  const std::string text = TRY(compact_text(value));
  // An existing key is overwritten in place; "excluded" names the row the INSERT proposed.
  TRY(sql_of(conn).execute(
      "INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3) ON CONFLICT (key) DO "
      "UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
      trimmed, text, now));
  return {};
}

nlohmann::ordered_json optional_text(const std::optional<std::string>& text) {
  // An absent text becomes JSON null rather than a missing key.
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string analytics_bucket_key(std::int64_t project_id) {
  // Project 42 gives "analytics.bucket.42".
  return fmt::format("analytics.bucket.{}", project_id);
}

std::string_view default_markets_key(quor_core::Store store) {
  // Any store other than Apple maps to the Google key.
  return store == quor_core::Store::Apple ? kAppleDefaultMarketsKey : kGoogleDefaultMarketsKey;
}

std::expected<std::optional<std::string>, StorageError> read_setting_json(Connection& conn,
                                                                          std::string_view key) {
  // Returns the stored JSON text unparsed, or an empty optional when the key has no row.
  return sql_of(conn).query_one(
      "SELECT value FROM settings WHERE key = ?1",
      [](const Row& row) { return row.get<std::string>(0); }, key);
}

std::expected<void, StorageError> write_setting(Connection& conn, std::string_view key,
                                                const nlohmann::json& value,
                                                quor_core::TimePoint now) {
  return store_setting(conn, key, value, now);
}

std::expected<void, StorageError> write_setting(Connection& conn, std::string_view key,
                                                const nlohmann::ordered_json& value,
                                                quor_core::TimePoint now) {
  return store_setting(conn, key, value, now);
}

std::expected<std::optional<std::string>, StorageError> read_setting_text(Connection& conn,
                                                                          std::string_view key) {
  return read_setting<std::string>(conn, key);
}

std::expected<void, StorageError> write_setting_text(Connection& conn, std::string_view key,
                                                     std::string_view text,
                                                     quor_core::TimePoint now) {
  // The text is wrapped as a JSON string, so the stored value carries quotes and escapes.
  return write_setting(conn, key, nlohmann::json(text), now);
}

std::string setting_time_text(quor_core::TimePoint time) {
  using std::chrono::nanoseconds;
  // floor, unlike a truncating cast, keeps the fraction in [0, 1 s) for times before the epoch
  // too.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  std::string text = quor_core::rfc3339_seconds(seconds);
  text.pop_back();  // the "Z", put back after the fraction
  const auto nanos = std::chrono::duration_cast<nanoseconds>(time - seconds).count();
  // This picks the shortest exact fraction of 3, 6 or 9 digits. For example, 500,000,000 ns gives
  // ".500", 1,234,000 ns gives ".001234" and 7 ns gives ".000000007", while a whole second gets no
  // fraction.
  if (nanos % 1'000'000 == 0 && nanos != 0) {
    text += fmt::format(".{:03}", nanos / 1'000'000);
  } else if (nanos % 1'000 == 0 && nanos != 0) {
    text += fmt::format(".{:06}", nanos / 1'000);
  } else if (nanos != 0) {
    text += fmt::format(".{:09}", nanos);
  }
  return text + 'Z';
}

std::expected<std::optional<quor_core::TimePoint>, StorageError> read_setting_time(
    Connection& conn, std::string_view key) {
  const auto text = TRY(read_setting<std::string>(conn, key));
  if (!text) return std::nullopt;
  // Text that does not parse as RFC 3339 becomes a Json error that quotes it.
  if (auto time = quor_core::parse_rfc3339(*text)) return time;
  return std::unexpected(StorageError::Json{fmt::format("invalid RFC 3339 date-time '{}'", *text)});
}

std::expected<void, StorageError> write_setting_time(Connection& conn, std::string_view key,
                                                     quor_core::TimePoint time,
                                                     quor_core::TimePoint now) {
  return write_setting(conn, key, nlohmann::json(setting_time_text(time)), now);
}

std::expected<quor_core::CheckSchedule, StorageError> read_check_schedule(Connection& conn) {
  // An unset global schedule reads as Off.
  return TRY(read_setting<quor_core::CheckSchedule>(conn, kCheckScheduleKey))
      .value_or(quor_core::CheckSchedule::Off);
}

std::expected<void, StorageError> write_check_schedule(Connection& conn,
                                                       quor_core::CheckSchedule schedule,
                                                       quor_core::TimePoint now) {
  // The schedule is stored as the enum's text name inside a JSON string.
  return write_setting(conn, kCheckScheduleKey, nlohmann::json(enum_text(schedule)), now);
}

std::expected<std::vector<std::string>, StorageError> read_default_markets(Connection& conn,
                                                                           quor_core::Store store) {
  // An unset list reads as empty.
  return TRY(read_setting<std::vector<std::string>>(conn, default_markets_key(store)))
      .value_or(std::vector<std::string>{});
}

std::expected<void, StorageError> write_default_markets(Connection& conn, std::string_view key,
                                                        std::span<const std::string> markets,
                                                        quor_core::TimePoint now) {
  // An empty span still builds an array and stores []. The codes are written as given and in
  // order, and the key is passed in rather than derived from a store.
  nlohmann::json codes = nlohmann::json::array();
  for (const std::string& market : markets) codes.push_back(market);
  return write_setting(conn, key, codes, now);
}

std::expected<StoredAlertChannels, StorageError> read_alert_channels(const SharedConnection& db) {
  // Unlike the functions that take a Connection, this one takes the lock itself. With no stored
  // value it returns default channels.
  auto conn = TRY(db.lock());
  return TRY(read_setting<StoredAlertChannels>(*conn, kAlertChannelsKey))
      .value_or(StoredAlertChannels{});
}

namespace {

std::expected<void, StorageError> write_alert_channels_locked(Connection& conn,
                                                              quor_core::TimePoint now,
                                                              const StoredAlertChannels& channels) {
  // ordered_json fixes the key order, and these keys must match the names json_record reads back.
  nlohmann::ordered_json value;
  value["slackRef"] = optional_text(channels.slack_ref);
  value["slackHint"] = optional_text(channels.slack_hint);
  value["email"] = channels.email;
  // The digest is written as its name from kAlertDigestNames, indexed by the enum value.
  value["digest"] = quor_core::kAlertDigestNames[static_cast<std::size_t>(channels.digest)];
  value["lastError"] = optional_text(channels.last_error);
  return write_setting(conn, kAlertChannelsKey, value, now);
}

bool same_channel_settings(const StoredAlertChannels& a, const StoredAlertChannels& b) {
  // last_error is left out, so only the configured channels are compared.
  return a.slack_ref == b.slack_ref && a.slack_hint == b.slack_hint && a.email == b.email &&
         a.digest == b.digest;
}

}  // namespace

std::expected<void, StorageError> write_alert_channels(const SharedConnection& db,
                                                       const quor_core::Clock& clock,
                                                       const StoredAlertChannels& channels) {
  const quor_core::TimePoint now = clock.now();
  auto conn = TRY(db.lock());
  // channels.last_error is written as given too, replacing any recorded error.
  return write_alert_channels_locked(*conn, now, channels);
}

std::expected<void, StorageError> record_alert_delivery(
    const SharedConnection& db, const quor_core::Clock& clock,
    const StoredAlertChannels& delivered_with, const std::optional<std::string>& last_error) {
  const quor_core::TimePoint now = clock.now();
  auto conn = TRY(db.lock());
  // The read and the write below happen while the same lock is held, so the error is merged onto
  // the channels as currently stored.
  auto stored = TRY(read_setting<StoredAlertChannels>(*conn, kAlertChannelsKey))
                    .value_or(StoredAlertChannels{});
  // Nothing is written when the stored channels differ from those the delivery used, so a result
  // for replaced settings is dropped. Nothing is written either when the error is unchanged, which
  // leaves updated_at alone. Example: stored email "a" and delivered with "b" means no write.
  if (!same_channel_settings(stored, delivered_with) || stored.last_error == last_error) return {};
  stored.last_error = last_error;
  return write_alert_channels_locked(*conn, now, stored);
}

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<StoredAlertChannels>) {
  using quor_core::json::field;
  using quor_core::json::Presence;
  // These JSON names match those write_alert_channels_locked writes. Email and digest are marked
  // kDefaulted and the other three are not.
  static constexpr quor_core::json::Field kFields[] = {
      field<&StoredAlertChannels::slack_ref>("slackRef"),
      field<&StoredAlertChannels::slack_hint>("slackHint"),
      field<&StoredAlertChannels::email>("email", Presence::kDefaulted),
      field<&StoredAlertChannels::digest>("digest", Presence::kDefaulted),
      field<&StoredAlertChannels::last_error>("lastError"),
  };
  static constexpr quor_core::json::RecordDescriptor kRecord{"struct StoredAlertChannels", kFields};
  return kRecord;
}

}  // namespace storage::repos
