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

template <typename T>
nlohmann::json array_of(const std::vector<T>& items, nlohmann::json (*write)(const T&)) {
  nlohmann::json out = nlohmann::json::array();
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

nlohmann::json run_error_to_value(const OptimizerRunError& error) {
  return {{"kind", api::kOptimizerRunKindNames[static_cast<std::size_t>(error.kind)]},
          {"message", error.message},
          {"at", error.at}};
}

nlohmann::json locale_failure_to_value(const LocaleFailure& failure) {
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

nlohmann::json to_value(const OptimizerState& state) {
  return {
      {"projectId", state.project_id},
      {"store", quor_core::to_text(state.store)},
      {"step", name_of(api::kOptimizerStepNames, state.step)},
      {"mainLocale", or_null(state.main_locale)},
      {"mainMarket", or_null(state.main_market)},
      {"current", listing_to_value(state.current)},
      {"options", array_of(state.options, &to_value)},
      {"chosenOptionId", or_null(state.chosen_option_id)},
      {"corePhrases", state.core_phrases},
      {"locales", array_of(state.locales, &to_value)},
      {"stale", state.stale},
      {"lastPublishedAt", or_null(state.last_published_at)},
      {"lastPublishedVersion", or_null(state.last_published_version)},
      {"rationale", or_null(state.rationale)},
      {"copy", to_value(state.copy)},
      {"lastError", state.last_error ? run_error_to_value(*state.last_error) : nullptr},
      {"failedLocales", array_of(state.failed_locales, &locale_failure_to_value)},
      {"localizeScope", name_of(api::kLocalizeScopeNames, state.localize_scope)},
  };
}

nlohmann::json to_value(const OptimizerDoc& doc) {
  return {{"state", to_value(doc.state)},
          {"measured", array_of(doc.measured, &phrase_metric_to_value)},
          {"nextOption", doc.next_option},
          {"brandTerms", doc.brand_terms},
          {"lastPublish", doc.last_publish.get()}};
}

}  // namespace engine::workflows::optimizer
