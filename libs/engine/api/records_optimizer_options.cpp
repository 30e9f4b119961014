// Optimizer listing options and locale drafts.
#include <nlohmann/json.hpp>

#include "engine/api/action_enums.h"
#include "engine/api/action_records.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/json_list.h"
#include "engine/api/optimizer_records.h"
#include "engine/api/record_enums.h"
#include "engine/api/record_fields.h"
#include "engine/base/json_writers.h"

namespace engine::api {
namespace {

namespace json = quor_core::json;
using ai::tasks::LocaleCandidate;
using ai::tasks::LocaleCandidates;

// Adapts whole_number to the writer form a field takes, a const reference to the member, and
// returns an integer.
std::int64_t whole(const double& value) {
  return whole_number(value);
}

// An empty optional becomes JSON null. A set value is written as a whole number.
nlohmann::ordered_json whole_or_null(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(whole_number(*value)) : nlohmann::ordered_json(nullptr);
}

// Writes a nested listing in table order, so it matches the ordered parent documents.
nlohmann::ordered_json listing_value(const quor_core::Listing& listing) {
  return to_ordered_value(listing);
}

// An absent listing becomes JSON null. This pairs with read_stored_optional_listing, which reads
// that null back as an empty optional.
nlohmann::ordered_json optional_listing_value(const std::optional<quor_core::Listing>& listing) {
  return listing ? to_ordered_value(*listing) : nlohmann::ordered_json(nullptr);
}

// The optional metrics are written as plain values or null, and coveredBy uses the CoverageField
// names.
constexpr Field kOptionPhrase[] = {
    field<&OptionPhrase::phrase>("phrase", "string"),
    field<&OptionPhrase::volume>("volume", "number | null"),
    field<&OptionPhrase::difficulty>("difficulty", "number | null"),
    field<&OptionPhrase::popularity>("popularity", "number | null"),
    field<&OptionPhrase::rank>("rank", "number | null"),
    field<&OptionPhrase::covered_by>("coveredBy", "CoverageField"),
};

// The listing is read with the reader_of-based read_stored_listing and written in table order. The
// four reach and difficulty values are read as plain numbers but written through whole, which
// returns an integer, so any fraction is gone once the JSON is read back.
constexpr Field kListingOption[] = {
    field<&ListingOption::id>("id", "string"),
    field<&ListingOption::label>("label", "string"),
    field<&ListingOption::recommended>("recommended", "boolean"),
    field<&ListingOption::custom>("custom", "boolean"),
    field<&ListingOption::listing, &read_stored_listing, &listing_value>("listing", "Listing"),
    field<&ListingOption::reach, kReadValue<&ListingOption::reach>, &whole>("reach", "number"),
    field<&ListingOption::difficulty, kReadValue<&ListingOption::difficulty>, &whole>("difficulty",
                                                                                      "number"),
    field<&ListingOption::reach_delta, kReadValue<&ListingOption::reach_delta>, &whole>(
        "reachDelta", "number"),
    field<&ListingOption::difficulty_delta, kReadValue<&ListingOption::difficulty_delta>, &whole>(
        "difficultyDelta", "number"),
    field<&ListingOption::rationale>("rationale", "string"),
    field<&ListingOption::phrases, kReadValue<&ListingOption::phrases>,
          &nested<kOptionPhrase, OptionPhrase>>("phrases", "Array<OptionPhrase>"),
    field<&ListingOption::problems>("problems", "Array<string>", kRequired,
                                    {" quor-core validation problems (empty = publishable)."}),
};

// Unlike the others, score is written through whole_or_null, and key_required keeps the key
// present even when its value is null.
constexpr Field kLocaleCandidate[] = {
    field<&LocaleCandidate::phrase>("phrase", "string"),
    field<&LocaleCandidate::volume>("volume", "number | null"),
    field<&LocaleCandidate::difficulty>("difficulty", "number | null"),
    field<&LocaleCandidate::rank>("rank", "number | null"),
    // The key must be there; null says the candidate was not measured.
    key_required(
        field<&LocaleCandidate::score, kReadValue<&LocaleCandidate::score>, &whole_or_null>(
            "score", "number | null", kRequired,
            {" Localization score; `None` when the candidate could not be measured",
             " (no volume or difficulty) — such candidates are never picked."})),
    field<&LocaleCandidate::picked>("picked", "boolean"),
};

// The candidate records belong to the AI layer: their readers are named
// here, in the tables.
std::expected<LocaleCandidate, json::JsonError> read_locale_candidate(json::Source& source) {
  // This is the element reader that read_list calls for each entry of LocaleCandidates::options.
  // It uses the reader_of table reader, and the first failing element ends the read through TRY.
  LocaleCandidate candidate;
  TRY(json::read_record(source, reader_of<kLocaleCandidate>("struct LocaleCandidate"), &candidate));
  return candidate;
}

// Options are read one element at a time with read_locale_candidate and written through nested,
// which applies kLocaleCandidate to each element.
constexpr Field kLocaleCandidates[] = {
    field<&LocaleCandidates::keyword>("keyword", "string", kRequired,
                                      {" Core phrase (main locale) these candidates translate."}),
    field<&LocaleCandidates::options, &read_list<LocaleCandidate, &read_locale_candidate>,
          &nested<kLocaleCandidate, LocaleCandidate>>("options", "Array<LocaleCandidate>"),
};

// Serves as the element reader for LocaleDraft::candidates, so a draft's nested candidate lists go
// through the same kLocaleCandidates table when read and when written.
std::expected<LocaleCandidates, json::JsonError> read_locale_candidates(json::Source& source) {
  LocaleCandidates candidates;
  TRY(json::read_record(source, reader_of<kLocaleCandidates>("struct LocaleCandidates"),
                        &candidates));
  return candidates;
}

// Every entry is defaulted_when_absent, so a blob that lacks any of these keys still reads and the
// member keeps its default. current is read with read_stored_optional_listing, so a stored null
// becomes an empty optional rather than an error.
constexpr Field kLocaleMetrics[] = {
    defaulted_when_absent(
        field<&LocaleMetrics::current, &read_stored_optional_listing, &optional_listing_value>(
            "current", "Listing | null", kRequired,
            {" Live listing for this locale; `None` = the locale is new in the store."})),
    defaulted_when_absent(
        field<&LocaleMetrics::reach, kReadValue<&LocaleMetrics::reach>, &whole_or_null>(
            "reach", "number | null", kRequired,
            {" Reach of the draft over the measured candidates (`None`: nothing",
             " measured in the test market)."})),
    defaulted_when_absent(field<&LocaleMetrics::current_reach,
                                kReadValue<&LocaleMetrics::current_reach>, &whole_or_null>(
        "currentReach", "number | null", kRequired,
        {" Reach of the live listing over the same phrases (0 for a new locale)."})),
    defaulted_when_absent(
        field<&LocaleMetrics::reach_delta, kReadValue<&LocaleMetrics::reach_delta>, &whole_or_null>(
            "reachDelta", "number | null", kRequired, {" `reach - currentReach`."})),
    defaulted_when_absent(field<&LocaleMetrics::changes>(
        "changes", "number", kRequired,
        {" Text fields that differ from the live listing plus keyword-field",
         " entries added or removed (a new locale counts everything it fills)."})),
    defaulted_when_absent(field<&LocaleMetrics::changed_fields>(
        "changedFields", "Array<string>", kRequired,
        {" Fields (store field names) whose text differs from the live listing."})),
    defaulted_when_absent(field<&LocaleMetrics::keywords_added>("keywordsAdded", "Array<string>")),
    defaulted_when_absent(
        field<&LocaleMetrics::keywords_removed>("keywordsRemoved", "Array<string>")),
};

// Only metrics is defaulted when absent. The other keys go through the plain table readers, and
// candidates is read as a list of LocaleCandidates groups.
constexpr Field kLocaleDraft[] = {
    field<&LocaleDraft::locale>("locale", "string"),
    field<&LocaleDraft::market>("market", "string", kRequired,
                                {" Test market (country) the candidates were measured in."}),
    field<&LocaleDraft::listing, &read_stored_listing, &listing_value>("listing", "Listing"),
    field<&LocaleDraft::candidates, &read_list<LocaleCandidates, &read_locale_candidates>,
          &nested<kLocaleCandidates, LocaleCandidates>>("candidates", "Array<LocaleCandidates>"),
    field<&LocaleDraft::status>("status", "LocaleStatus"),
    field<&LocaleDraft::stale>("stale", "boolean"),
    field<&LocaleDraft::notes>("notes", "string | null"),
    defaulted_when_absent(field<&LocaleDraft::metrics, kReadValue<&LocaleDraft::metrics>,
                                &nested<kLocaleMetrics, LocaleMetrics>>(
        "metrics", "LocaleMetrics", kRequired,
        {" Computed on every `get_optimizer` from the stored live listings and",
         " the measured candidates (not meaningful in the persisted blob)."})),
};

// A single assertion covers all six tables, so adding an entry with no writer to any of them stops
// the build.
static_assert(every_field_written(kOptionPhrase) && every_field_written(kListingOption) &&
              every_field_written(kLocaleCandidate) && every_field_written(kLocaleCandidates) &&
              every_field_written(kLocaleMetrics) && every_field_written(kLocaleDraft));

// optimizer_option_declarations returns the declarations in this order, with the enumerations
// whose names the records use as types.
constexpr Declaration kOptimizerOptionsDeclarations[] = {
    enumeration("CoverageField", kCoverageFieldNames),
    record("OptionPhrase", kOptionPhrase),
    record("ListingOption", kListingOption),
    record("LocaleCandidate", kLocaleCandidate),
    record("LocaleCandidates", kLocaleCandidates),
    enumeration("LocaleStatus", kLocaleStatusNames),
    record("LocaleMetrics", kLocaleMetrics),
    record("LocaleDraft", kLocaleDraft),
    enumeration("CopyField", kCopyFieldNames),
};

}  // namespace

// Returns a span over a static array, so it is valid for the whole run.
std::span<const Declaration> optimizer_option_declarations() {
  return kOptimizerOptionsDeclarations;
}

// These overloads are picked by tag type, so the JSON layer finds an enum's names from its C++
// type alone.
std::span<const std::string_view> json_enum_names(json::Tag<CoverageField>) {
  return kCoverageFieldNames;
}

std::span<const std::string_view> json_enum_names(json::Tag<LocaleStatus>) {
  return kLocaleStatusNames;
}

// Each descriptor is built from the same table that to_value writes with, so the keys that are
// read match the keys that are written.
const json::RecordDescriptor& json_record(json::Tag<OptionPhrase>) {
  return reader_of<kOptionPhrase>("struct OptionPhrase");
}

const json::RecordDescriptor& json_record(json::Tag<ListingOption>) {
  return reader_of<kListingOption>("struct ListingOption");
}

const json::RecordDescriptor& json_record(json::Tag<LocaleMetrics>) {
  return reader_of<kLocaleMetrics>("struct LocaleMetrics");
}

const json::RecordDescriptor& json_record(json::Tag<LocaleDraft>) {
  return reader_of<kLocaleDraft>("struct LocaleDraft");
}

// written_as picks the output kind: nlohmann::json sorts keys, while nlohmann::ordered_json keeps
// table order.
template <typename Json>
Json to_value(const ListingOption& option) {
  return written_as<Json>(kListingOption, &option);
}

template <typename Json>
Json to_value(const LocaleDraft& draft) {
  return written_as<Json>(kLocaleDraft, &draft);
}

// The templates are defined only in this file, so these four instantiations are the only forms
// other files can link to.
template nlohmann::json to_value<nlohmann::json>(const ListingOption&);
template nlohmann::ordered_json to_value<nlohmann::ordered_json>(const ListingOption&);
template nlohmann::json to_value<nlohmann::json>(const LocaleDraft&);
template nlohmann::ordered_json to_value<nlohmann::ordered_json>(const LocaleDraft&);

}  // namespace engine::api
