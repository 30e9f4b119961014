#pragma once

// The optimizer document: the whole working state of the listing optimizer
// for one project, stored whole as one JSON text and changed only by
// loading, editing in memory and saving it back (doc_storage.h).
//
// Its stored text is fixed: every key written (absent values as null), the
// keys of every object in byte order, no white space, the option and draft
// figures as whole numbers and the copy percentages to one decimal. Reading
// ignores unknown keys, refuses a key given twice, and takes a record as an
// object or as the array of its values in declaration order; an unreadable
// part makes the whole document unreadable.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ai/prompt/inputs.h"
#include "engine/api/action_enums.h"
#include "engine/api/json_value.h"
#include "engine/base/api_error.h"
#include "engine/workflows/optimizer/listing_copy.h"
#include "engine/workflows/optimizer/listing_option.h"
#include "engine/workflows/optimizer/locale_draft.h"
#include "quor-core/json/record.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"

namespace engine::workflows::optimizer {

using api::LocalizeScope;
// A phrase the start run measured: volume, difficulty and popularity 0 to
// 100, the app's rank; each none when it could not be had.
using ai::prompt::PhraseMetric;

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

// The document's "state": what the optimizer read returns to the page and
// the bridge, with the same keys.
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

struct OptimizerDoc {
  OptimizerState state;
  std::vector<PhraseMetric> measured;  // by the last start run
  // The next option's number; a stored 0 counts as 1. A fresh document
  // holds 1; one read without the key holds 0.
  std::uint32_t next_option = 0;
  std::vector<std::string> brand_terms;
  api::JsonValue last_publish;  // the last publish's report, kept as given; null: none

  friend bool operator==(const OptimizerDoc&, const OptimizerDoc&) = default;
};

// The document of a project that has none: idle, option counter 1, every
// list empty and every optional value absent.
OptimizerDoc fresh_optimizer_doc(std::int64_t project_id, quor_core::Store store);

// The main listing's locale: mainLocale as stored, else "en-US" (no start
// run has set one yet).
std::string main_locale_or_default(const OptimizerState& state);

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<OptimizerStep>);
std::span<const std::string_view> json_enum_names(quor_core::json::Tag<OptimizerRunKind>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerRunError>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<LocaleFailure>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerState>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerDoc>);

// The value trees of the stored form; written as compact text they give the
// stored document. The state in declaration order (nlohmann::ordered_json)
// is the page's reply and the export's; see listing_json.h.
template <typename Json = nlohmann::json>
Json to_value(const OptimizerState& state);
nlohmann::json to_value(const OptimizerDoc& doc);

// The state as JSON text, members in declaration order: compact (`indent`
// -1) for the page's reply, or `indent` spaces per level. Fails only on
// text the JSON writer refuses (ill-formed UTF-8), as invalid_input.
std::expected<std::string, ApiError> optimizer_state_text(const OptimizerState& state, int indent);

// The optimizer export's JSON document, what "optimizer.export" and
// export_data write for the format "json": the state as stored (drafts'
// metrics and copy analyses as the document holds them, nothing read
// afresh), two spaces per level.
std::expected<std::string, ApiError> optimizer_export_json(const OptimizerState& state);

}  // namespace engine::workflows::optimizer
