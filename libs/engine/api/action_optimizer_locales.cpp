/*
 * Builds one constant field table for each locale, long-copy, publish and export action. Each
 * entry maps a JSON key to a member and a declared type text, and kOptional marks the keys that
 * may be absent. json_record turns a table into the kind's descriptor through reader_of, and
 * record_fields returns that same array, which action_union.cpp spells into the Action
 * declaration. Because both come from one table, changing a key or a type here changes the
 * accepted JSON and the generated declaration together. Each table lists the members in their
 * struct order, which is the order the elements of an action's array form follow.
 */
#include "engine/api/action_optimizer_locales.h"

#include "engine/api/record_fields.h"

namespace engine::api {

namespace json = quor_core::json;

// Only projectId is required. {"projectId":"p1"} reads as a localize with locales, directions,
// remaining and scope all left as std::nullopt.
constexpr Field kOptimizerLocalizeFields[] = {
    field<&OptimizerLocalize::project_id>("projectId", "string"),
    field<&OptimizerLocalize::locales>("locales", "Array<string>", kOptional),
    field<&OptimizerLocalize::directions>("directions", "string", kOptional),
    field<&OptimizerLocalize::remaining>("remaining", "boolean", kOptional),
    field<&OptimizerLocalize::scope>("scope", "LocalizeScope", kOptional),
};

// reader_of is instantiated on the table itself, so each kind's descriptor comes from its own
// array. The name is spelled the way serde_json names a struct variant, matching the reader's
// serde_json error texts.
const json::RecordDescriptor& json_record(json::Tag<OptimizerLocalize>) {
  return reader_of<kOptimizerLocalizeFields>("struct variant Action::OptimizerLocalize");
}

// This returns the table itself rather than a copy, and the span stays valid because the array is
// a namespace-scope constant.
std::span<const Field> record_fields(json::Tag<OptimizerLocalize>) {
  return kOptimizerLocalizeFields;
}

// All three keys are required, but fields may be {}, which reads as a ListingPatch with no texts.
// A patch of {"title":"X"} carries the title alone.
constexpr Field kOptimizerLocaleSetFields[] = {
    field<&OptimizerLocaleSet::project_id>("projectId", "string"),
    field<&OptimizerLocaleSet::locale>("locale", "string"),
    field<&OptimizerLocaleSet::fields>("fields", "ListingPatch"),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerLocaleSet>) {
  return reader_of<kOptimizerLocaleSetFields>("struct variant Action::OptimizerLocaleSet");
}

std::span<const Field> record_fields(json::Tag<OptimizerLocaleSet>) {
  return kOptimizerLocaleSetFields;
}

// All four keys are required, so a pick that lacks keyword or phrase fails to read with a
// missing-field error.
constexpr Field kOptimizerLocalePickFields[] = {
    field<&OptimizerLocalePick::project_id>("projectId", "string"),
    field<&OptimizerLocalePick::locale>("locale", "string"),
    field<&OptimizerLocalePick::keyword>("keyword", "string"),
    field<&OptimizerLocalePick::phrase>("phrase", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerLocalePick>) {
  return reader_of<kOptimizerLocalePickFields>("struct variant Action::OptimizerLocalePick");
}

std::span<const Field> record_fields(json::Tag<OptimizerLocalePick>) {
  return kOptimizerLocalePickFields;
}

constexpr Field kOptimizerClearFields[] = {
    field<&OptimizerClear::project_id>("projectId", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerClear>) {
  return reader_of<kOptimizerClearFields>("struct variant Action::OptimizerClear");
}

std::span<const Field> record_fields(json::Tag<OptimizerClear>) {
  return kOptimizerClearFields;
}

// Only versionString may be absent, and it then stays std::nullopt.
constexpr Field kOptimizerPublishFields[] = {
    field<&OptimizerPublish::project_id>("projectId", "string"),
    field<&OptimizerPublish::version_string>("versionString", "string", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerPublish>) {
  return reader_of<kOptimizerPublishFields>("struct variant Action::OptimizerPublish");
}

std::span<const Field> record_fields(json::Tag<OptimizerPublish>) {
  return kOptimizerPublishFields;
}

// Every key except projectId is optional, so a set may carry either text, either publish flag, the
// phrase list, any mix of these, or none of them.
constexpr Field kOptimizerCopySetFields[] = {
    field<&OptimizerCopySet::project_id>("projectId", "string"),
    field<&OptimizerCopySet::description>("description", "string", kOptional),
    field<&OptimizerCopySet::promotional_text>("promotionalText", "string", kOptional),
    field<&OptimizerCopySet::publish_description>("publishDescription", "boolean", kOptional),
    field<&OptimizerCopySet::publish_promotional_text>("publishPromotionalText", "boolean",
                                                       kOptional),
    field<&OptimizerCopySet::target_phrases>("targetPhrases", "Array<string>", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerCopySet>) {
  return reader_of<kOptimizerCopySetFields>("struct variant Action::OptimizerCopySet");
}

std::span<const Field> record_fields(json::Tag<OptimizerCopySet>) {
  return kOptimizerCopySetFields;
}

// An absent fields key leaves std::nullopt, while "fields": [] gives a present empty list, and the
// two compare unequal.
constexpr Field kOptimizerCopyRewriteFields[] = {
    field<&OptimizerCopyRewrite::project_id>("projectId", "string"),
    field<&OptimizerCopyRewrite::fields>("fields", "Array<CopyField>", kOptional),
    field<&OptimizerCopyRewrite::directions>("directions", "string", kOptional),
    field<&OptimizerCopyRewrite::ai>("ai", "AiProviderId", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerCopyRewrite>) {
  return reader_of<kOptimizerCopyRewriteFields>("struct variant Action::OptimizerCopyRewrite");
}

std::span<const Field> record_fields(json::Tag<OptimizerCopyRewrite>) {
  return kOptimizerCopyRewriteFields;
}

// The format key has no kOptional, so it must be sent even though the struct defaults to Csv.
constexpr Field kOptimizerExportFields[] = {
    field<&OptimizerExport::project_id>("projectId", "string"),
    field<&OptimizerExport::format>("format", "ExportFormat"),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerExport>) {
  return reader_of<kOptimizerExportFields>("struct variant Action::OptimizerExport");
}

std::span<const Field> record_fields(json::Tag<OptimizerExport>) {
  return kOptimizerExportFields;
}

}  // namespace engine::api
