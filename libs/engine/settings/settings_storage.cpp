/*
 * Keeps the whole settings record and its single keys in step. load_settings starts from
 * settings_defaults, which reads the single keys. It lays the stored record over them, then puts
 * the single keys' values back on top. save_settings merges the input onto that loaded record and
 * checks it in order: an object, known names, readable, limits, market lists. Only then does it
 * write every key in one atomic run. unreadable_member is used only to name the bad member in the
 * warning.
 */
#include "engine/settings/settings_storage.h"

#include <fmt/format.h>

#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/db_call.h"
#include "engine/base/market_list.h"
#include "engine/settings/merge_settings.h"
#include "quor-core/log.h"
#include "storage/repos/settings.h"
#include "storage/sql.h"

namespace engine::settings {
namespace {

namespace repos = storage::repos;
using quor_core::kStores;
using quor_core::Store;
using storage::StorageError;

constexpr std::string_view kLogTarget = "engine::settings";

// DefaultMarkets is keyed by the store's to_text form.
std::string store_key(Store store) {
  return std::string(quor_core::to_text(store));
}

// The first member whose value does not read: the defaults with that one
// member taken from `merged` fail. Only the name is logged; a value may
// hold a path or a model name the user would not want in a log.
std::string unreadable_member(const nlohmann::json& merged, const nlohmann::json& defaults) {
  // Each field is tried alone over the defaults, in field table order. When no single field fails,
  // for example when only a combination of fields does, the whole record is named.
  if (!merged.is_object()) return "(whole record)";
  for (const quor_core::json::Field& field : json_record(quor_core::json::Tag<Settings>{}).fields) {
    const auto member = merged.find(field.key);
    if (member == merged.end()) continue;
    nlohmann::json probe = defaults;
    probe[std::string(field.key)] = *member;
    if (!Settings::from_value(probe)) return std::string(field.key);
  }
  return "(whole record)";
}

std::expected<void, ApiError> check_limits(const Settings& settings) {
  // Inclusive, so 1 through 4 pass and 0 or 5 fail.
  const auto in_range = [](std::uint32_t n) { return n >= 1 && n <= 4; };
  // The schedule is checked first, so it is the error reported when several limits fail.
  if (settings.check_schedule == quor_core::CheckSchedule::Inherit) {
    return std::unexpected(
        ApiError::invalid_input("the global check schedule cannot be \"inherit\""));
  }
  if (!in_range(settings.parallel_apps)) {
    return std::unexpected(ApiError::invalid_input("parallelApps must be between 1 and 4"));
  }
  if (!in_range(settings.ai_concurrency)) {
    return std::unexpected(ApiError::invalid_input("aiConcurrency must be between 1 and 4"));
  }
  return {};
}

// Both stores' lists checked before anything is written, so a refused
// Google list cannot leave a new Apple list behind. Other stores' lists
// are dropped.
std::expected<DefaultMarkets, ApiError> checked_default_markets(const DefaultMarkets& given) {
  DefaultMarkets markets;
  for (const Store store : kStores) {
    const auto list = given.find(store_key(store));
    const std::span<const std::string> codes =
        list == given.end() ? std::span<const std::string>() : list->second;
    // TRY returns the first store's error, so markets come back only when every store's list
    // parses.
    markets[store_key(store)] =
        TRY(parse_market_list(store, codes, quor_core::store_display_name(store)));
  }
  return markets;
}

std::expected<void, StorageError> write_name(storage::Connection& conn, std::string_view key,
                                             std::string_view name, quor_core::TimePoint now) {
  return repos::write_setting(conn, key, nlohmann::json(name), now);
}

std::expected<void, StorageError> write_number(storage::Connection& conn, std::string_view key,
                                               std::uint32_t number, quor_core::TimePoint now) {
  return repos::write_setting(conn, key, nlohmann::json(number), now);
}

// The eight keys, the whole record last.
std::expected<void, StorageError> write_settings(storage::Connection& conn,
                                                 const Settings& settings,
                                                 quor_core::TimePoint now) {
  for (const Store store : kStores) {
    // at() finds each store, because save_settings passes the markets from
    // checked_default_markets, which fills every store in kStores.
    TRY(repos::write_default_markets(conn, repos::default_markets_key(store),
                                     settings.default_markets.at(store_key(store)), now));
  }
  TRY(repos::write_check_schedule(conn, settings.check_schedule, now));
  TRY(write_number(conn, repos::kAlertMinDeltaKey, settings.alerts.threshold, now));
  TRY(write_name(conn, repos::kMetricDriverKey, enum_name(settings.metric_driver), now));
  TRY(write_name(conn, repos::kCheckSpeedKey, enum_name(settings.check_speed), now));
  TRY(write_number(conn, repos::kAiConcurrencyKey, settings.ai_concurrency, now));
  // A failing write returns before the later keys are written, and the caller's run_atomic
  // discards the earlier ones.
  return repos::write_setting(conn, repos::kAppSettingsKey, settings.to_value(), now);
}

}  // namespace

std::expected<Settings, StorageError> settings_defaults(storage::Connection& conn) {
  Settings defaults;
  for (const Store store : kStores) {
    defaults.default_markets[store_key(store)] = TRY(repos::read_default_markets(conn, store));
  }
  defaults.check_schedule = TRY(repos::read_check_schedule(conn));
  return defaults;
}

std::expected<Settings, ApiError> load_settings(storage::Connection& conn) {
  // from_storage turns the StorageError into an ApiError.
  const Settings defaults = TRY(from_storage(settings_defaults(conn)));
  const nlohmann::json defaults_value = defaults.to_value();
  nlohmann::json merged = defaults_value;
  const auto stored =
      TRY(from_storage(repos::read_setting<nlohmann::json>(conn, repos::kAppSettingsKey)));
  if (stored) merged = merge_settings_value(defaults_value, *stored);

  auto read = Settings::from_value(merged);
  if (!read) {
    quor_core::log::warn(kLogTarget, "stored settings unreadable, defaults used",
                         {{"member", unreadable_member(merged, defaults_value)}});
  }
  // An unreadable record is dropped whole rather than partly applied.
  Settings settings = read ? *std::move(read) : defaults;
  // The single keys win over their copies inside the record.
  settings.check_schedule = defaults.check_schedule;
  for (const Store store : kStores) {
    settings.default_markets[store_key(store)] = defaults.default_markets.at(store_key(store));
  }
  return settings;
}

std::expected<Settings, ApiError> save_settings(storage::Connection& conn,
                                                const nlohmann::json& incoming,
                                                quor_core::TimePoint now) {
  // The input is merged onto the current settings, single keys included, and a failed load fails
  // the save before the input is examined.
  const Settings current = TRY(load_settings(conn));
  const nlohmann::json current_value = current.to_value();
  // This test comes after the load, so a storage error is reported first.
  if (!incoming.is_object()) {
    return std::unexpected(ApiError::invalid_input("settings must be an object"));
  }
  // Objects iterate their names in byte order, so the first unknown one is
  // named.
  for (const auto& member : incoming.items()) {
    // Only top-level names are checked against the current record, and nested members are left to
    // from_value.
    if (!current_value.contains(member.key())) {
      return std::unexpected(
          ApiError::invalid_input(fmt::format("unknown setting \"{}\"", member.key())));
    }
  }
  // A read failure in the merged record is reported through ApiError::from_json.
  auto read = Settings::from_value(merge_settings_value(current_value, incoming));
  if (!read) return std::unexpected(ApiError::from_json(read.error()));
  Settings settings = *std::move(read);
  TRY(check_limits(settings));
  // The lists are replaced by the parser's output, and stores outside kStores are dropped.
  settings.default_markets = TRY(checked_default_markets(settings.default_markets));
  TRY(from_storage(storage::run_atomic(conn, [&] { return write_settings(conn, settings, now); })));
  // The validated settings are returned, holding the parsed market lists.
  return settings;
}

std::expected<Settings, ApiError> load_app_settings(const storage::SharedConnection& db) {
  // The locked connection is held until load_settings returns.
  auto conn = TRY(from_storage(db.lock()));
  return load_settings(*conn);
}

std::expected<Settings, ApiError> settings_save(const storage::SharedConnection& db,
                                                const nlohmann::json& incoming,
                                                quor_core::TimePoint now) {
  auto conn = TRY(from_storage(db.lock()));
  return save_settings(*conn, incoming, now);
}

}  // namespace engine::settings
