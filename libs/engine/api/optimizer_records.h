#pragma once

// The optimizer document's records as the page, the bridge, the export and
// the stored document hold them, each read and written from its one field
// table (records_optimizer_options.cpp, records_optimizer_state.cpp).
//
// Each writer gives either of nlohmann's two object kinds: nlohmann::json
// orders every object's keys by byte (the stored document, the bridge's
// reply), nlohmann::ordered_json keeps the tables' order at every level
// (the page's reply, the export).
//
// The stored form is fixed: every key written (absent values as null), the
// option and draft figures as whole numbers (halves away from zero, what is
// not finite as 0) and the copy percentages to one decimal. Reading ignores
// unknown keys, refuses a key given twice, and takes a record as an object
// or as the array of its values in declaration order.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ai/tasks/locale_pick.h"
#include "engine/api/action_enums.h"
#include "quor-core/json/record.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"

namespace engine::api {

// The field tier that covers a phrase, named by its last field, or None.
// The first six are the listing fields in their order; on the App Store a
// phrase in the title alone shows Subtitle.
enum class CoverageField : std::uint8_t {
  Title,
  Subtitle,
  Keywords,
  ShortDescription,
  Description,
  PromotionalText,  // accepted on read; no tier ends with it
  None,             // not covered, or not measurable
};

struct OptionPhrase {
  std::string phrase;  // as in the document's measured list
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> difficulty;
  std::optional<std::uint8_t> popularity;
  std::optional<std::uint32_t> rank;
  CoverageField covered_by = CoverageField::None;

  friend bool operator==(const OptionPhrase&, const OptionPhrase&) = default;
};

// Every key of an option is required; its four figures read as any number.
struct ListingOption {
  std::string id{};  // "opt-" and the number taken from the document's counter
  std::string label{};
  bool recommended = false;  // the compose step's pick
  bool custom = false;       // added by the user
  quor_core::Listing listing{};
  // Held as computed; written rounded to whole numbers.
  double reach = 0;
  double difficulty = 0;  // mean over the covered phrases, 0 when none
  double reach_delta = 0;
  double difficulty_delta = 0;
  std::string rationale{};
  std::vector<OptionPhrase> phrases{};  // one per measured phrase, in its order
  std::vector<std::string> problems{};  // the lint's; empty: publishable

  friend bool operator==(const ListingOption&, const ListingOption&) = default;
};

enum class LocaleStatus : std::uint8_t { Pending, Ready, Edited };

// The draft against the live listing of its locale. The optimizer's read
// computes it afresh each time, so a stored value means nothing; every key
// may be missing.
struct LocaleMetrics {
  std::optional<quor_core::Listing> current{};  // none: the locale is new in the store
  std::optional<double> reach{};                // none: nothing measured in the test market
  std::optional<double> current_reach{};
  std::optional<double> reach_delta{};
  std::uint32_t changes = 0;  // fields changed plus keyword entries added or removed
  std::vector<std::string> changed_fields{};
  std::vector<std::string> keywords_added{};
  std::vector<std::string> keywords_removed{};

  friend bool operator==(const LocaleMetrics&, const LocaleMetrics&) = default;
};

// One target locale of a localisation: the listing written for it, the
// local phrases measured for each core phrase, where the draft stands, and
// how it compares with the live listing.
struct LocaleDraft {
  std::string locale{};
  std::string market{};  // the test market's country; "" when the locale has none
  quor_core::Listing listing{};
  std::vector<ai::tasks::LocaleCandidates> candidates{};
  LocaleStatus status = LocaleStatus::Pending;
  bool stale = false;
  std::optional<std::string> notes{};
  LocaleMetrics metrics{};  // absent reads as the empty metrics; null does not read

  friend bool operator==(const LocaleDraft&, const LocaleDraft&) = default;
};

struct PhraseDensity {
  std::string phrase;  // as the target list holds it
  std::uint32_t occurrences = 0;
  double density = 0;  // percent of the text's words, to one decimal
  bool stuffed = false;

  friend bool operator==(const PhraseDensity&, const PhraseDensity&) = default;
};

struct CopyAnalysis {
  CopyField field = CopyField::Description;
  bool indexed = false;  // the store searches this field (Google Play's description)
  std::uint32_t chars = 0;
  std::uint32_t limit = 0;
  std::uint32_t words = 0;
  // Share of the target phrases found, 0 to 1; written as a percentage
  // (a missing one reads as 0).
  double coverage = 0;
  std::vector<PhraseDensity> phrases{};
  std::vector<std::string> warnings{};

  friend bool operator==(const CopyAnalysis&, const CopyAnalysis&) = default;
};

// The project's long-copy draft (description and promotional text), the
// phrases it is measured against, and the analyses of the draft and of the
// live listing. Default-constructed it is the empty copy, a new
// document's; every key may be missing and takes the empty copy's value.
struct ListingCopy {
  std::optional<std::string> description;       // none: no draft
  std::optional<std::string> promotional_text;  // App Store listings only
  bool publish_description = false;             // a publish sends the draft description
  bool publish_promotional_text = false;
  // The user's choice; empty: the core phrases, else the best measured ones.
  std::vector<std::string> target_phrases;
  std::optional<std::string> rationale;        // the copy writer's explanation
  std::vector<CopyAnalysis> analysis;          // of the draft
  std::vector<CopyAnalysis> current_analysis;  // of the live listing's copy

  friend bool operator==(const ListingCopy&, const ListingCopy&) = default;
};

// Where the optimisation stands; the snapshot reads it at "/state/step".
enum class OptimizerStep : std::uint8_t { Idle, Scouting, Options, Chosen, Localizing, Ready };

// The runs whose failure the document keeps.
enum class OptimizerRunKind : std::uint8_t { Start, More, Localize };

struct OptimizerRunError {
  OptimizerRunKind kind = OptimizerRunKind::Start;
  std::string message;
  std::string at;  // RFC 3339 UTC, whole seconds, "Z"

  friend bool operator==(const OptimizerRunError&, const OptimizerRunError&) = default;
};

// A locale the last localisation could not write.
struct LocaleFailure {
  std::string locale;
  std::string reason;

  friend bool operator==(const LocaleFailure&, const LocaleFailure&) = default;
};

// The optimizer document's "state": what the optimizer read returns to the
// page and the bridge, with the same keys.
struct OptimizerState {
  std::string project_id;  // decimal text
  quor_core::Store store = quor_core::Store::Apple;
  OptimizerStep step = OptimizerStep::Idle;
  std::optional<std::string> main_locale;  // none: commands take "en-US"
  std::optional<std::string> main_market;  // the main locale's test market
  quor_core::Listing current;              // the live listing the work started from
  std::vector<ListingOption> options;      // in the order they were added
  std::optional<std::string> chosen_option_id;
  std::vector<std::string> core_phrases;
  std::vector<LocaleDraft> locales;              // at most one per locale, ignoring ASCII case
  bool stale = false;                            // the drafts lag the chosen listing
  std::optional<std::string> last_published_at;  // RFC 3339 UTC, whole seconds
  std::optional<std::string> last_published_version;
  std::optional<std::string> rationale;  // of the last composed options
  ListingCopy copy;
  std::optional<OptimizerRunError> last_error;  // of the last start, more or localise run
  std::vector<LocaleFailure> failed_locales;
  LocalizeScope localize_scope = LocalizeScope::Markets;

  friend bool operator==(const OptimizerState&, const OptimizerState&) = default;
};

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<CoverageField>);
std::span<const std::string_view> json_enum_names(quor_core::json::Tag<LocaleStatus>);
std::span<const std::string_view> json_enum_names(quor_core::json::Tag<OptimizerStep>);
std::span<const std::string_view> json_enum_names(quor_core::json::Tag<OptimizerRunKind>);

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptionPhrase>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ListingOption>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<LocaleMetrics>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<LocaleDraft>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<PhraseDensity>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<CopyAnalysis>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ListingCopy>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerRunError>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<LocaleFailure>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerState>);

// Each record as JSON (nlohmann::json or nlohmann::ordered_json, see above).
template <typename Json = nlohmann::json>
Json to_value(const ListingOption& option);
template <typename Json = nlohmann::json>
Json to_value(const LocaleDraft& draft);
template <typename Json = nlohmann::json>
Json to_value(const CopyAnalysis& analysis);
template <typename Json = nlohmann::json>
Json to_value(const ListingCopy& copy);
template <typename Json = nlohmann::json>
Json to_value(const OptimizerState& state);

// A stored listing that may be null (none): read_stored_listing otherwise.
std::expected<std::optional<quor_core::Listing>, quor_core::json::JsonError>
read_stored_optional_listing(quor_core::json::Source& source);

}  // namespace engine::api
