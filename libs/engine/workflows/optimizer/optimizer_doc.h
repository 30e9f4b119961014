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
#include "engine/api/optimizer_records.h"
#include "engine/base/api_error.h"
#include "engine/workflows/optimizer/locale_draft.h"
#include "quor-core/json/record.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"

namespace engine::workflows::optimizer {

using api::CopyAnalysis;
using api::CoverageField;
using api::ListingCopy;
using api::ListingOption;
using api::LocaleFailure;
using api::LocalizeScope;
using api::OptimizerRunError;
using api::OptimizerRunKind;
using api::OptimizerState;
using api::OptimizerStep;
using api::OptionPhrase;
using api::to_value;
// A phrase the start run measured: volume, difficulty and popularity 0 to
// 100, the app's rank; each none when it could not be had.
using ai::prompt::PhraseMetric;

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

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerDoc>);

// The value tree of the stored form; written as compact text it gives the
// stored document (the state's keys by byte, as api::to_value writes them).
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
