#include "engine/workflows/optimizer/optimizer_doc.h"

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/api/record_enums.h"
#include "engine/base/json_writers.h"
#include "engine/workflows/optimizer/json_list.h"
#include "engine/workflows/optimizer/listing_json.h"
#include "quor-core/json/store_names.h"

namespace engine::workflows::optimizer {

namespace json = quor_core::json;

namespace {

constexpr auto kDefaulted = json::Presence::kDefaulted;

// The measured phrases are the AI layer's records; their stored form is
// read here.
std::expected<PhraseMetric, json::JsonError> read_phrase_metric(json::Source& source) {
  using R = PhraseMetric;
  static constexpr json::Field kFields[] = {
      json::field<&R::phrase>("phrase"),
      json::field<&R::volume>("volume"),
      json::field<&R::difficulty>("difficulty"),
      json::field<&R::popularity>("popularity"),
      json::field<&R::rank>("rank"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct PhraseMetric", kFields};
  R metric;
  TRY(json::read_record(source, kRecord, &metric));
  return metric;
}

template <typename Json, typename T>
Json array_of(const std::vector<T>& items, Json (*write)(const T&)) {
  Json out = Json::array();
  for (const T& item : items) out.push_back(write(item));
  return out;
}

nlohmann::json phrase_metric_to_value(const PhraseMetric& metric) {
  return {{"phrase", metric.phrase},
          {"volume", or_null(metric.volume)},
          {"difficulty", or_null(metric.difficulty)},
          {"popularity", or_null(metric.popularity)},
          {"rank", or_null(metric.rank)}};
}

template <typename Json>
Json run_error_to_value(const OptimizerRunError& error) {
  return {{"kind", api::kOptimizerRunKindNames[static_cast<std::size_t>(error.kind)]},
          {"message", error.message},
          {"at", error.at}};
}

template <typename Json>
Json locale_failure_to_value(const LocaleFailure& failure) {
  return {{"locale", failure.locale}, {"reason", failure.reason}};
}

template <typename E, std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& names, E value) {
  return names[static_cast<std::size_t>(value)];
}

}  // namespace

OptimizerDoc fresh_optimizer_doc(std::int64_t project_id, quor_core::Store store) {
  OptimizerDoc doc;
  doc.state.project_id = std::to_string(project_id);
  doc.state.store = store;
  doc.next_option = 1;
  return doc;
}

std::string main_locale_or_default(const OptimizerState& state) {
  return state.main_locale.value_or("en-US");
}

std::span<const std::string_view> json_enum_names(json::Tag<OptimizerStep>) {
  return api::kOptimizerStepNames;
}

std::span<const std::string_view> json_enum_names(json::Tag<OptimizerRunKind>) {
  return api::kOptimizerRunKindNames;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerRunError>) {
  using R = OptimizerRunError;
  static constexpr json::Field kFields[] = {
      json::field<&R::kind>("kind"),
      json::field<&R::message>("message"),
      json::field<&R::at>("at"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct OptimizerRunError", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<LocaleFailure>) {
  using R = LocaleFailure;
  static constexpr json::Field kFields[] = {
      json::field<&R::locale>("locale"),
      json::field<&R::reason>("reason"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct LocaleFailure", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerState>) {
  using R = OptimizerState;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::store>("store"),
      json::field<&R::step>("step"),
      json::field<&R::main_locale>("mainLocale"),
      json::field<&R::main_market>("mainMarket"),
      json::field<&R::current, &listing_from_value>("current"),
      json::field<&R::options>("options"),
      json::field<&R::chosen_option_id>("chosenOptionId"),
      json::field<&R::core_phrases>("corePhrases"),
      json::field<&R::locales>("locales"),
      json::field<&R::stale>("stale"),
      json::field<&R::last_published_at>("lastPublishedAt"),
      json::field<&R::last_published_version>("lastPublishedVersion"),
      json::field<&R::rationale>("rationale"),
      json::field<&R::copy>("copy", kDefaulted),
      json::field<&R::last_error>("lastError"),
      json::field<&R::failed_locales>("failedLocales", kDefaulted),
      json::field<&R::localize_scope>("localizeScope", kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct OptimizerState", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerDoc>) {
  using R = OptimizerDoc;
  static constexpr json::Field kFields[] = {
      json::field<&R::state>("state"),
      json::field<&R::measured, &read_list<PhraseMetric, &read_phrase_metric>>("measured",
                                                                               kDefaulted),
      json::field<&R::next_option>("nextOption", kDefaulted),
      json::field<&R::brand_terms>("brandTerms", kDefaulted),
      json::field<&R::last_publish, &api::read_json_value>("lastPublish", kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct OptimizerDoc", kFields};
  return kRecord;
}

template <typename Json>
Json to_value(const OptimizerState& state) {
  return {
      {"projectId", state.project_id},
      {"store", quor_core::to_text(state.store)},
      {"step", name_of(api::kOptimizerStepNames, state.step)},
      {"mainLocale", or_null<Json>(state.main_locale)},
      {"mainMarket", or_null<Json>(state.main_market)},
      {"current", listing_to_value<Json>(state.current)},
      {"options", array_of<Json, ListingOption>(state.options, &to_value<Json>)},
      {"chosenOptionId", or_null<Json>(state.chosen_option_id)},
      {"corePhrases", state.core_phrases},
      {"locales", array_of<Json, LocaleDraft>(state.locales, &to_value<Json>)},
      {"stale", state.stale},
      {"lastPublishedAt", or_null<Json>(state.last_published_at)},
      {"lastPublishedVersion", or_null<Json>(state.last_published_version)},
      {"rationale", or_null<Json>(state.rationale)},
      {"copy", to_value<Json>(state.copy)},
      {"lastError", state.last_error ? run_error_to_value<Json>(*state.last_error) : Json(nullptr)},
      {"failedLocales",
       array_of<Json, LocaleFailure>(state.failed_locales, &locale_failure_to_value<Json>)},
      {"localizeScope", name_of(api::kLocalizeScopeNames, state.localize_scope)},
  };
}

template nlohmann::json to_value<nlohmann::json>(const OptimizerState&);
template nlohmann::ordered_json to_value<nlohmann::ordered_json>(const OptimizerState&);

nlohmann::json to_value(const OptimizerDoc& doc) {
  return {
      {"state", to_value(doc.state)},
      {"measured", array_of<nlohmann::json, PhraseMetric>(doc.measured, &phrase_metric_to_value)},
      {"nextOption", doc.next_option},
      {"brandTerms", doc.brand_terms},
      {"lastPublish", doc.last_publish.get()}};
}

std::expected<std::string, ApiError> optimizer_state_text(const OptimizerState& state, int indent) {
  try {
    return to_value<nlohmann::ordered_json>(state).dump(indent);
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(ApiError::invalid_input(error.what()));
  }
}

std::expected<std::string, ApiError> optimizer_export_json(const OptimizerState& state) {
  return optimizer_state_text(state, 2);
}

}  // namespace engine::workflows::optimizer
