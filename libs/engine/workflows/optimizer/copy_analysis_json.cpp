/*
 * Maps PhraseDensity and CopyAnalysis to and from JSON. Reading goes through static field
 * descriptors, and writing goes through to_value, which builds the same keys by hand. Coverage is
 * a 0 to 1 fraction in the record but a percentage in JSON, so the reader divides by 100 and the
 * writer multiplies by 100.
 */
#include "engine/workflows/optimizer/copy_analysis_json.h"

#include <nlohmann/json.hpp>

#include "engine/base/json_writers.h"

namespace engine::workflows::optimizer {

namespace json = quor_core::json;

namespace {

// Undoes the writer's scaling: a stored 45.0 reads back as 0.45.
std::expected<double, json::JsonError> read_coverage_pct(json::Source& source) {
  return TRY(json::read_f64(source)) / 100.0;
}

}  // namespace

const json::RecordDescriptor& json_record(json::Tag<PhraseDensity>) {
  using R = PhraseDensity;
  static constexpr json::Field kFields[] = {
      json::field<&R::phrase>("phrase"),
      json::field<&R::occurrences>("occurrences"),
      json::field<&R::density>("density"),
      json::field<&R::stuffed>("stuffed"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct PhraseDensity", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<CopyAnalysis>) {
  using R = CopyAnalysis;
  // These keys have to match the ones to_value writes, or a written analysis will not read back.
  static constexpr json::Field kFields[] = {
      json::field<&R::field>("field"),
      json::field<&R::indexed>("indexed"),
      json::field<&R::chars>("chars"),
      json::field<&R::limit>("limit"),
      json::field<&R::words>("words"),
      json::field<&R::coverage, &read_coverage_pct>("coveragePct", json::Presence::kDefaulted),
      json::field<&R::phrases>("phrases"),
      json::field<&R::warnings>("warnings"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct CopyAnalysis", kFields};
  return kRecord;
}

template <typename Json>
Json to_value(const CopyAnalysis& analysis) {
  Json phrases = Json::array();
  for (const PhraseDensity& entry : analysis.phrases) {
    phrases.push_back({{"phrase", entry.phrase},
                       {"occurrences", entry.occurrences},
                       {"density", one_decimal(entry.density)},
                       {"stuffed", entry.stuffed}});
  }
  // The name is found by indexing with the enum's underlying value, so the name table must follow
  // the enum's order.
  return {
      {"field", json_enum_names(json::Tag<CopyField>{})[static_cast<std::size_t>(analysis.field)]},
      {"indexed", analysis.indexed},
      {"chars", analysis.chars},
      {"limit", analysis.limit},
      {"words", analysis.words},
      {"coveragePct", one_decimal(analysis.coverage * 100.0)},
      {"phrases", std::move(phrases)},
      {"warnings", analysis.warnings}};
}

// Explicit instantiations, since the template is defined only in this file.
template nlohmann::json to_value<nlohmann::json>(const CopyAnalysis&);
template nlohmann::ordered_json to_value<nlohmann::ordered_json>(const CopyAnalysis&);

}  // namespace engine::workflows::optimizer
