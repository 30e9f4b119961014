/*
 * Maps ListingCopy to and from JSON. A record descriptor drives reading, with every key allowed to
 * be missing. The to_value template writes all eight keys in either nlohmann object kind, passing
 * each analysis through its own to_value. Both writer forms are instantiated at the end of the
 * file, so callers can use either without seeing the template's body.
 */
#include "engine/workflows/optimizer/listing_copy.h"

#include <nlohmann/json.hpp>

#include "engine/base/json_writers.h"
#include "engine/workflows/optimizer/copy_analysis_json.h"

namespace engine::workflows::optimizer {

namespace json = quor_core::json;

namespace {

// Writes the analyses in their order into an array; an empty vector gives [] and never null.
template <typename Json>
Json analyses_to_value(const std::vector<CopyAnalysis>& analyses) {
  Json out = Json::array();
  for (const CopyAnalysis& analysis : analyses) out.push_back(to_value<Json>(analysis));
  return out;
}

}  // namespace

const json::RecordDescriptor& json_record(json::Tag<ListingCopy>) {
  using R = ListingCopy;
  constexpr auto kDefaulted = json::Presence::kDefaulted;
  // Every field is kDefaulted, so a document missing any of these keys still reads, and that field
  // takes the empty copy's value.
  static constexpr json::Field kFields[] = {
      json::field<&R::description>("description", kDefaulted),
      json::field<&R::promotional_text>("promotionalText", kDefaulted),
      json::field<&R::publish_description>("publishDescription", kDefaulted),
      json::field<&R::publish_promotional_text>("publishPromotionalText", kDefaulted),
      json::field<&R::target_phrases>("targetPhrases", kDefaulted),
      json::field<&R::rationale>("rationale", kDefaulted),
      json::field<&R::analysis>("analysis", kDefaulted),
      json::field<&R::current_analysis>("currentAnalysis", kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct ListingCopy", kFields};
  return kRecord;
}

template <typename Json>
Json to_value(const ListingCopy& copy) {
  // Absent optional texts are written as null, while the two flags and the phrase list are written
  // as they are, so an empty target_phrases gives [].
  return {{"description", or_null<Json>(copy.description)},
          {"promotionalText", or_null<Json>(copy.promotional_text)},
          {"publishDescription", copy.publish_description},
          {"publishPromotionalText", copy.publish_promotional_text},
          {"targetPhrases", copy.target_phrases},
          {"rationale", or_null<Json>(copy.rationale)},
          {"analysis", analyses_to_value<Json>(copy.analysis)},
          {"currentAnalysis", analyses_to_value<Json>(copy.current_analysis)}};
}

// The template is defined only in this file, so these two instantiations are the only Json types a
// caller can link against.
template nlohmann::json to_value<nlohmann::json>(const ListingCopy&);
template nlohmann::ordered_json to_value<nlohmann::ordered_json>(const ListingCopy&);

}  // namespace engine::workflows::optimizer
