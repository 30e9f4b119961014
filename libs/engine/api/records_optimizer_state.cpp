// The optimizer document and the long-copy work.
#include <nlohmann/json.hpp>

#include "engine/api/action_records.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/optimizer_records.h"
#include "engine/api/record_enums.h"
#include "engine/api/record_fields.h"
#include "engine/base/json_writers.h"
#include "quor-core/json/store_names.h"

namespace engine::api {
namespace {

namespace json = quor_core::json;

// Stored coverage is a percent but held as a fraction, so 42.5 reads as 0.425. An error from
// read_f64 is returned as is.
std::expected<double, json::JsonError> read_coverage_pct(json::Source& source) {
  return TRY(json::read_f64(source)) / 100.0;
}

// Density is only rounded to one decimal, with no scaling, unlike coverage, which is multiplied by
// 100.
double density_value(const double& density) {
  return one_decimal(density);
}

// The inverse of read_coverage_pct, with rounding. For example, 0.4256 is written as 42.6, and
// that reads back as 0.426.
double coverage_pct(const double& coverage) {
  return one_decimal(coverage * 100.0);
}

// Density leaves through density_value, and the other fields are written as they are.
constexpr Field kPhraseDensity[] = {
    field<&PhraseDensity::phrase>("phrase", "string"),
    field<&PhraseDensity::occurrences>(
        "occurrences", "number", kRequired,
        {" Non-overlapping occurrences (plural-folded, case-insensitive)."}),
    field<&PhraseDensity::density, kReadValue<&PhraseDensity::density>, &density_value>(
        "density", "number", kRequired,
        {" Share of the text's words taken by this phrase, in percent."}),
    field<&PhraseDensity::stuffed>("stuffed", "boolean", kRequired,
                                   {" Over the stuffing threshold (density or repeat count)."}),
};

// Only coveragePct is defaulted when absent, and it is the one key that changes scale between
// memory and JSON. phrases are written per element through kPhraseDensity.
constexpr Field kCopyAnalysis[] = {
    field<&CopyAnalysis::field>("field", "CopyField"),
    field<&CopyAnalysis::indexed>(
        "indexed", "boolean", kRequired,
        {" True when the store indexes this field for search (Google full",
         " description); Apple's description and promotional text are not indexed."}),
    field<&CopyAnalysis::chars>("chars", "number"),
    field<&CopyAnalysis::limit>("limit", "number"),
    field<&CopyAnalysis::words>("words", "number"),
    defaulted_when_absent(field<&CopyAnalysis::coverage, &read_coverage_pct, &coverage_pct>(
        "coveragePct", "number", kRequired,
        {" Share of target phrases present at least once, in percent."})),
    field<&CopyAnalysis::phrases, kReadValue<&CopyAnalysis::phrases>,
          &nested<kPhraseDensity, PhraseDensity>>("phrases", "Array<PhraseDensity>"),
    field<&CopyAnalysis::warnings>(
        "warnings", "Array<string>", kRequired,
        {" Human-readable problems (too long, stuffing, missing phrases)."}),
};

// Every entry is defaulted_when_absent, so an object holding only some of these keys, or an empty
// one, still reads. Both analysis lists are written through nested with kCopyAnalysis.
constexpr Field kListingCopy[] = {
    defaulted_when_absent(field<&ListingCopy::description>("description", "string | null")),
    defaulted_when_absent(
        field<&ListingCopy::promotional_text>("promotionalText", "string | null")),
    defaulted_when_absent(
        field<&ListingCopy::publish_description>("publishDescription", "boolean")),
    defaulted_when_absent(
        field<&ListingCopy::publish_promotional_text>("publishPromotionalText", "boolean")),
    defaulted_when_absent(field<&ListingCopy::target_phrases>(
        "targetPhrases", "Array<string>", kRequired,
        {" Phrases the copy is measured against (defaults to the core phrases,",
         " else the best measured phrases)."})),
    defaulted_when_absent(field<&ListingCopy::rationale>("rationale", "string | null")),
    defaulted_when_absent(field<&ListingCopy::analysis, kReadValue<&ListingCopy::analysis>,
                                &nested<kCopyAnalysis, CopyAnalysis>>(
        "analysis", "Array<CopyAnalysis>", kRequired,
        {" Analysis of the draft (recomputed on every `get_optimizer`)."})),
    defaulted_when_absent(
        field<&ListingCopy::current_analysis, kReadValue<&ListingCopy::current_analysis>,
              &nested<kCopyAnalysis, CopyAnalysis>>(
            "currentAnalysis", "Array<CopyAnalysis>", kRequired,
            {" Analysis of the live listing's copy, for comparison."})),
};

// The kind uses the OptimizerRunKind names, and at is kept as text.
constexpr Field kOptimizerRunError[] = {
    field<&OptimizerRunError::kind>("kind", "OptimizerRunKind"),
    field<&OptimizerRunError::message>("message", "string"),
    field<&OptimizerRunError::at>("at", "string", kRequired, {" RFC 3339."}),
};

constexpr Field kLocaleFailure[] = {
    field<&LocaleFailure::locale>("locale", "string"),
    field<&LocaleFailure::reason>("reason", "string"),
};

// Adapts the Listing overload to the writer form of a field, so current is written in kListing
// order.
nlohmann::ordered_json listing_in_order(const quor_core::Listing& listing) {
  return to_ordered_value(listing);
}

// Writes each option of OptimizerState::options in table order, through the ordered instantiation.
nlohmann::ordered_json option_in_order(const ListingOption& option) {
  return to_value<nlohmann::ordered_json>(option);
}

// Writes each locale draft in table order, through the ordered instantiation.
nlohmann::ordered_json draft_in_order(const LocaleDraft& draft) {
  return to_value<nlohmann::ordered_json>(draft);
}

// An absent error becomes JSON null. A present one is written in kOptimizerRunError order.
nlohmann::ordered_json run_error_or_null(const std::optional<OptimizerRunError>& error) {
  return error ? write_fields_in_order(kOptimizerRunError, &*error)
               : nlohmann::ordered_json(nullptr);
}

// The options and locales lists are written one element at a time through the ordered adapters
// above. copy, failedLocales and localizeScope are defaulted when absent, so a document without
// them still reads. lastError carries no such wrapper.
constexpr Field kOptimizerState[] = {
    field<&OptimizerState::project_id>("projectId", "string"),
    field<&OptimizerState::store>("store", "Store"),
    field<&OptimizerState::step>("step", "OptimizerStep"),
    field<&OptimizerState::main_locale>("mainLocale", "string | null"),
    field<&OptimizerState::main_market>("mainMarket", "string | null", kRequired,
                                        {" Test market for the main locale."}),
    field<&OptimizerState::current, &read_stored_listing, &listing_in_order>("current", "Listing"),
    field<&OptimizerState::options, kReadValue<&OptimizerState::options>, &option_in_order>(
        "options", "Array<ListingOption>"),
    field<&OptimizerState::chosen_option_id>("chosenOptionId", "string | null"),
    field<&OptimizerState::core_phrases>("corePhrases", "Array<string>"),
    field<&OptimizerState::locales, kReadValue<&OptimizerState::locales>, &draft_in_order>(
        "locales", "Array<LocaleDraft>"),
    field<&OptimizerState::stale>("stale", "boolean"),
    field<&OptimizerState::last_published_at>("lastPublishedAt", "string | null"),
    field<&OptimizerState::last_published_version>("lastPublishedVersion", "string | null"),
    field<&OptimizerState::rationale>("rationale", "string | null"),
    defaulted_when_absent(field<&OptimizerState::copy, kReadValue<&OptimizerState::copy>,
                                &nested<kListingCopy, ListingCopy>>(
        "copy", "ListingCopy", kRequired,
        {" Description / promotional text work (additive; empty by default)."})),
    field<&OptimizerState::last_error, kReadValue<&OptimizerState::last_error>, &run_error_or_null>(
        "lastError", "OptimizerRunError | null", kRequired,
        {" Why the last options / localization run failed (cleared by the next",
         " successful run)."}),
    defaulted_when_absent(
        field<&OptimizerState::failed_locales, kReadValue<&OptimizerState::failed_locales>,
              &nested<kLocaleFailure, LocaleFailure>>(
            "failedLocales", "Array<LocaleFailure>", kRequired,
            {" Locales the last localization could not write; finish them with",
             " `optimizer.localize { remaining: true }`."})),
    defaulted_when_absent(field<&OptimizerState::localize_scope>(
        "localizeScope", "LocalizeScope", kRequired,
        {" Scope of the last localization run (\"Finish remaining\" reuses it)."})),
};

// Stops the build if any entry of these six tables has no writer.
static_assert(every_field_written(kPhraseDensity) && every_field_written(kCopyAnalysis) &&
              every_field_written(kListingCopy) && every_field_written(kOptimizerRunError) &&
              every_field_written(kLocaleFailure) && every_field_written(kOptimizerState));

using P = ListingPatch;
// Every key is kOptional, so a patch names only the fields it changes. Each is typed string with
// no null.
constexpr Field kListingPatch[] = {
    field<&P::title>("title", "string", kOptional),
    field<&P::subtitle>("subtitle", "string", kOptional),
    field<&P::keywords>("keywords", "string", kOptional),
    field<&P::short_description>("shortDescription", "string", kOptional),
    field<&P::description>("description", "string", kOptional),
    field<&P::promotional_text>("promotionalText", "string", kOptional),
};

// optimizer_state_declarations returns the declarations in this order.
constexpr Declaration kOptimizerStateDeclarations[] = {
    record("PhraseDensity", kPhraseDensity),
    record("CopyAnalysis", kCopyAnalysis),
    record("ListingCopy", kListingCopy),
    enumeration("OptimizerStep", kOptimizerStepNames),
    enumeration("OptimizerRunKind", kOptimizerRunKindNames),
    record("OptimizerRunError", kOptimizerRunError),
    record("LocaleFailure", kLocaleFailure),
    record("OptimizerState", kOptimizerState),
    record("ListingPatch", kListingPatch),
};

}  // namespace

// Returns a span over a static array, so it is valid for the whole run.
std::span<const Declaration> optimizer_state_declarations() {
  return kOptimizerStateDeclarations;
}

// The patch descriptor comes from kListingPatch, so its keys are all optional when read.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ListingPatch>) {
  return reader_of<kListingPatch>("struct ListingPatch");
}

std::span<const std::string_view> json_enum_names(json::Tag<OptimizerStep>) {
  return kOptimizerStepNames;
}

std::span<const std::string_view> json_enum_names(json::Tag<OptimizerRunKind>) {
  return kOptimizerRunKindNames;
}

// Each of these overloads hands out the descriptor for one record, chosen by tag type and built
// from the same table the writers use.
const json::RecordDescriptor& json_record(json::Tag<PhraseDensity>) {
  return reader_of<kPhraseDensity>("struct PhraseDensity");
}

const json::RecordDescriptor& json_record(json::Tag<CopyAnalysis>) {
  return reader_of<kCopyAnalysis>("struct CopyAnalysis");
}

const json::RecordDescriptor& json_record(json::Tag<ListingCopy>) {
  return reader_of<kListingCopy>("struct ListingCopy");
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerRunError>) {
  return reader_of<kOptimizerRunError>("struct OptimizerRunError");
}

const json::RecordDescriptor& json_record(json::Tag<LocaleFailure>) {
  return reader_of<kLocaleFailure>("struct LocaleFailure");
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerState>) {
  return reader_of<kOptimizerState>("struct OptimizerState");
}

// written_as<Json> chooses sorted or table-ordered keys, so one body serves both JSON kinds.
template <typename Json>
Json to_value(const CopyAnalysis& analysis) {
  return written_as<Json>(kCopyAnalysis, &analysis);
}

template <typename Json>
Json to_value(const ListingCopy& copy) {
  return written_as<Json>(kListingCopy, &copy);
}

template <typename Json>
Json to_value(const OptimizerState& state) {
  return written_as<Json>(kOptimizerState, &state);
}

// The definitions live only here, so callers in other files can use only these six instantiations.
template nlohmann::json to_value<nlohmann::json>(const CopyAnalysis&);
template nlohmann::ordered_json to_value<nlohmann::ordered_json>(const CopyAnalysis&);
template nlohmann::json to_value<nlohmann::json>(const ListingCopy&);
template nlohmann::ordered_json to_value<nlohmann::ordered_json>(const ListingCopy&);
template nlohmann::json to_value<nlohmann::json>(const OptimizerState&);
template nlohmann::ordered_json to_value<nlohmann::ordered_json>(const OptimizerState&);

std::expected<std::optional<quor_core::Listing>, json::JsonError> read_stored_optional_listing(
    json::Source& source) {
  // It only peeks first, so nothing is consumed before the kind is known.
  if (TRY(source.peek()) == json::Kind::kNull) {
    // The null must be consumed; otherwise the next read from the source would meet it again.
    TRY(source.take_scalar());
    return std::nullopt;
  }
  // Anything that is not null goes to the reader_of-based listing reader, so a malformed object
  // fails here and is not turned into an empty optional.
  return TRY(read_stored_listing(source));
}

}  // namespace engine::api
