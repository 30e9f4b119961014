/*
 * Serialises listing options and their phrases for the optimizer document. Descriptors read them
 * with every key required, and the nested listing uses listing_from_value. The to_value template
 * writes either nlohmann object kind. A phrase's coverage is named from the API's coverage-name
 * table both ways, so reading and writing use the same names.
 */
#include "engine/workflows/optimizer/listing_option.h"

#include <nlohmann/json.hpp>

#include "engine/api/record_enums.h"
#include "engine/base/json_writers.h"
#include "engine/workflows/optimizer/listing_json.h"

namespace engine::workflows::optimizer {

namespace json = quor_core::json;

namespace {

// Absent figures become null. covered_by's numeric value indexes kCoverageFieldNames directly, so
// that table must hold a name for every CoverageField value, None included, in the enum's order.
template <typename Json>
Json option_phrase_to_value(const OptionPhrase& phrase) {
  return {{"phrase", phrase.phrase},
          {"volume", or_null<Json>(phrase.volume)},
          {"difficulty", or_null<Json>(phrase.difficulty)},
          {"popularity", or_null<Json>(phrase.popularity)},
          {"rank", or_null<Json>(phrase.rank)},
          {"coveredBy", api::kCoverageFieldNames[static_cast<std::size_t>(phrase.covered_by)]}};
}

}  // namespace

// Reading a CoverageField looks names up in the same table the writer indexes, so a written name
// reads back as the same value.
std::span<const std::string_view> json_enum_names(json::Tag<CoverageField>) {
  return api::kCoverageFieldNames;
}

const json::RecordDescriptor& json_record(json::Tag<OptionPhrase>) {
  using R = OptionPhrase;
  static constexpr json::Field kFields[] = {
      json::field<&R::phrase>("phrase"),
      json::field<&R::volume>("volume"),
      json::field<&R::difficulty>("difficulty"),
      json::field<&R::popularity>("popularity"),
      json::field<&R::rank>("rank"),
      json::field<&R::covered_by>("coveredBy"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct OptionPhrase", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ListingOption>) {
  using R = ListingOption;
  // The listing key takes listing_from_value as its reader, so the stored listing form (locale
  // required, texts missing or null) is accepted. The other keys use their types' own readers.
  static constexpr json::Field kFields[] = {
      json::field<&R::id>("id"),
      json::field<&R::label>("label"),
      json::field<&R::recommended>("recommended"),
      json::field<&R::custom>("custom"),
      json::field<&R::listing, &listing_from_value>("listing"),
      json::field<&R::reach>("reach"),
      json::field<&R::difficulty>("difficulty"),
      json::field<&R::reach_delta>("reachDelta"),
      json::field<&R::difficulty_delta>("difficultyDelta"),
      json::field<&R::rationale>("rationale"),
      json::field<&R::phrases>("phrases"),
      json::field<&R::problems>("problems"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct ListingOption", kFields};
  return kRecord;
}

template <typename Json>
Json to_value(const ListingOption& option) {
  // The phrases are gathered into an array first, so an option with no measured phrases writes []
  // rather than null.
  Json phrases = Json::array();
  for (const OptionPhrase& phrase : option.phrases)
    phrases.push_back(option_phrase_to_value<Json>(phrase));
  return {{"id", option.id},
          {"label", option.label},
          {"recommended", option.recommended},
          {"custom", option.custom},
          {"listing", listing_to_value<Json>(option.listing)},
          {"reach", whole_number(option.reach)},
          {"difficulty", whole_number(option.difficulty)},
          {"reachDelta", whole_number(option.reach_delta)},
          {"difficultyDelta", whole_number(option.difficulty_delta)},
          {"rationale", option.rationale},
          {"phrases", std::move(phrases)},
          {"problems", option.problems}};
}

// The template is defined only here; these are the two forms callers can use.
template nlohmann::json to_value<nlohmann::json>(const ListingOption&);
template nlohmann::ordered_json to_value<nlohmann::ordered_json>(const ListingOption&);

}  // namespace engine::workflows::optimizer
