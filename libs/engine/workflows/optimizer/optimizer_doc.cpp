/*
 * Defines the optimizer document's JSON form through field tables. state is written whole as an
 * ordered value; measured phrase metrics use their own nested table. nextOption, brandTerms and
 * lastPublish take defaults when absent on read, while state is required. The file also builds a
 * fresh document, supplies the main-locale default and renders the state as JSON text.
 */
#include "engine/workflows/optimizer/optimizer_doc.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/api/json_list.h"
#include "engine/api/record_fields.h"

namespace engine::workflows::optimizer {

namespace json = quor_core::json;

namespace {

// The measured phrases are the AI layer's records; the document stores them
// as this table says (no part of the API's declaration).
constexpr api::Field kPhraseMetric[] = {
    api::field<&PhraseMetric::phrase>("phrase", ""),
    api::field<&PhraseMetric::volume>("volume", ""),
    api::field<&PhraseMetric::difficulty>("difficulty", ""),
    api::field<&PhraseMetric::popularity>("popularity", ""),
    api::field<&PhraseMetric::rank>("rank", ""),
};

// Reads one metric record through the same table that writes it, so reading and writing agree.
std::expected<PhraseMetric, json::JsonError> read_phrase_metric(json::Source& source) {
  PhraseMetric metric;
  TRY(json::read_record(source, api::reader_of<kPhraseMetric>("struct PhraseMetric"), &metric));
  return metric;
}

// ordered_json keeps the state's keys in their written order.
nlohmann::ordered_json state_value(const OptimizerState& state) {
  return to_value<nlohmann::ordered_json>(state);
}

const nlohmann::json& last_publish_value(const api::JsonValue& report) {
  return report.get();
}

constexpr api::Field kOptimizerDoc[] = {
    api::field<&OptimizerDoc::state, api::kReadValue<&OptimizerDoc::state>, &state_value>("state",
                                                                                          ""),
    api::defaulted_when_absent(
        api::field<&OptimizerDoc::measured, &api::read_list<PhraseMetric, &read_phrase_metric>,
                   &api::nested<kPhraseMetric, PhraseMetric>>("measured", "")),
    api::defaulted_when_absent(api::field<&OptimizerDoc::next_option>("nextOption", "")),
    api::defaulted_when_absent(api::field<&OptimizerDoc::brand_terms>("brandTerms", "")),
    api::defaulted_when_absent(
        api::field<&OptimizerDoc::last_publish, &api::read_json_value, &last_publish_value>(
            "lastPublish", "")),
};

// Compile-time check that every field in both tables has a writer, so no field is silently dropped
// on save.
static_assert(api::every_field_written(kPhraseMetric) && api::every_field_written(kOptimizerDoc));

}  // namespace

OptimizerDoc fresh_optimizer_doc(std::int64_t project_id, quor_core::Store store) {
  OptimizerDoc doc;
  // The project id is stored as decimal text, and option numbering starts at 1.
  doc.state.project_id = std::to_string(project_id);
  doc.state.store = store;
  doc.next_option = 1;
  return doc;
}

std::string main_locale_or_default(const OptimizerState& state) {
  // Used wherever a run needs the main locale, so an unset locale behaves as "en-US".
  return state.main_locale.value_or("en-US");
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerDoc>) {
  return api::reader_of<kOptimizerDoc>("struct OptimizerDoc");
}

nlohmann::json to_value(const OptimizerDoc& doc) {
  return api::write_fields(kOptimizerDoc, &doc);
}

std::expected<std::string, ApiError> optimizer_state_text(const OptimizerState& state, int indent) {
  try {
    // nlohmann's dump throws on values it cannot render, such as invalid UTF-8 text. That
    // exception becomes invalid_input instead of escaping.
    return to_value<nlohmann::ordered_json>(state).dump(indent);
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(ApiError::invalid_input(error.what()));
  }
}

std::expected<std::string, ApiError> optimizer_export_json(const OptimizerState& state) {
  // The export uses a two-space indent.
  return optimizer_state_text(state, 2);
}

}  // namespace engine::workflows::optimizer
