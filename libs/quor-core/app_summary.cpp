/*
 * Converts app cards to and from their two JSON forms. The storage form is written by hand as one
 * compact string, key by key. It is read back through the generic record reader, which takes its
 * fields from the json_record table, so the keys here and in append_storage_form must match. The
 * command form is built as an nlohmann object with camelCase keys, and its rating is rounded to
 * one decimal.
 */
#include "quor-core/app_summary.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "quor-core/json/number_text.h"
#include "quor-core/json/record.h"
#include "quor-core/json/store_names.h"
#include "quor-core/json/writer.h"

namespace quor_core {

const json::RecordDescriptor& json_record(json::Tag<AppSummary>) {
  using A = AppSummary;
  // Same eleven keys, in the same order, as append_storage_form writes them.
  static constexpr json::Field kFields[] = {
      json::field<&A::store>("store"),
      json::field<&A::id>("id"),
      json::field<&A::name>("name"),
      json::field<&A::subtitle>("subtitle"),
      json::field<&A::developer>("developer"),
      json::field<&A::icon_url>("icon_url"),
      json::field<&A::store_url>("store_url"),
      json::field<&A::genre>("genre"),
      json::field<&A::rating_count>("rating_count"),
      json::field<&A::rating>("rating"),
      json::field<&A::installs>("installs"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct AppSummary", kFields};
  return kRecord;
}

namespace {

// Writes a quoted key and its colon; the caller adds the value and any trailing comma.
void append_key(std::string& out, std::string_view key) {
  json::append_string(out, key);
  out += ':';
}

void append_text(std::string& out, std::string_view key, std::string_view text) {
  append_key(out, key);
  json::append_string(out, text);
  out += ',';
}

void append_optional_text(std::string& out, std::string_view key,
                          const std::optional<std::string>& text) {
  // A present text is written as a string and an absent one as null; both end with a comma.
  if (text) return append_text(out, key, *text);
  append_key(out, key);
  out += "null,";
}

// Every field but installs is followed by a comma, so the last value closes the object directly.
void append_storage_form(std::string& out, const AppSummary& app) {
  out += '{';
  append_key(out, "store");
  json::append_string(out, to_text(app.store));
  out += ',';
  append_text(out, "id", app.id);
  append_text(out, "name", app.name);
  append_optional_text(out, "subtitle", app.subtitle);
  append_optional_text(out, "developer", app.developer);
  append_optional_text(out, "icon_url", app.icon_url);
  append_optional_text(out, "store_url", app.store_url);
  append_optional_text(out, "genre", app.genre);
  append_key(out, "rating_count");
  out += std::to_string(app.rating_count);
  out += ',';
  append_key(out, "rating");
  // NaN or an infinity would not be a valid JSON number, so such a rating is written as null.
  out += app.rating && std::isfinite(*app.rating) ? json::f32_text(*app.rating) : "null";
  out += ',';
  append_key(out, "installs");
  out += app.installs ? std::to_string(*app.installs) : "null";
  out += '}';
}

nlohmann::json optional_text(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// Unlike the storage form, a rating that is not finite becomes 0 here rather than null. A finite
// float is widened to a double before it is rounded to a tenth.
nlohmann::json command_rating(const std::optional<float>& rating) {
  if (!rating) return nullptr;
  if (!std::isfinite(*rating)) return 0.0;
  return json::round_to_tenth(json::widen_f32(*rating));
}

}  // namespace

std::string app_summaries_to_storage_json(std::span<const AppSummary> apps) {
  std::string out = "[";
  for (const AppSummary& app : apps) {
    // A size above one means a card already follows the opening bracket, so a comma goes first; an
    // empty span gives "[]".
    if (out.size() > 1) out += ',';
    append_storage_form(out, app);
  }
  out += ']';
  return out;
}

std::expected<std::vector<AppSummary>, json::JsonError> app_summaries_from_storage_json(
    std::string_view text) {
  return json::read_text<std::vector<AppSummary>>(text);
}

nlohmann::json app_summary_command_json(const AppSummary& app) {
  return nlohmann::json{
      {"store", to_text(app.store)},
      {"id", app.id},
      {"name", app.name},
      {"subtitle", optional_text(app.subtitle)},
      {"developer", optional_text(app.developer)},
      {"iconUrl", optional_text(app.icon_url)},
      {"storeUrl", optional_text(app.store_url)},
      {"genre", optional_text(app.genre)},
      {"ratingCount", app.rating_count},
      {"rating", command_rating(app.rating)},
      {"installs", app.installs ? nlohmann::json(*app.installs) : nlohmann::json(nullptr)},
  };
}

}  // namespace quor_core
