/*
 * Defines the field tables of the optimizer actions, which start a run, ask for more options, add,
 * update or remove an option and choose one, and serves each to the JSON reader through
 * json_record and to listings through record_fields. The tables that carry a listing plug in
 * read_listing, so that one field is read by that function rather than by the member's default
 * reader.
 */
#include "engine/api/action_optimizer.h"

#include "engine/api/action_records.h"
#include "engine/api/record_fields.h"

namespace engine::api {

namespace json = quor_core::json;

// projectId and locale are compulsory; directions and ai may be left out.
constexpr Field kOptimizerStartFields[] = {
    field<&OptimizerStart::project_id>("projectId", "string"),
    field<&OptimizerStart::locale>("locale", "string"),
    field<&OptimizerStart::directions>("directions", "string", kOptional),
    field<&OptimizerStart::ai>("ai", "AiProviderId", kOptional),
};

// The descriptor name labels the kind, and the table supplies its fields, the same pattern as
// every kind here.
const json::RecordDescriptor& json_record(json::Tag<OptimizerStart>) {
  return reader_of<kOptimizerStartFields>("struct variant Action::OptimizerStart");
}

std::span<const Field> record_fields(json::Tag<OptimizerStart>) {
  return kOptimizerStartFields;
}

// Unlike keywords.suggest, count has no kOptional here, so each request says how many.
constexpr Field kOptimizerMoreFields[] = {
    field<&OptimizerMore::project_id>("projectId", "string"),
    field<&OptimizerMore::count>("count", "number"),
    field<&OptimizerMore::directions>("directions", "string", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerMore>) {
  return reader_of<kOptimizerMoreFields>("struct variant Action::OptimizerMore");
}

std::span<const Field> record_fields(json::Tag<OptimizerMore>) {
  return kOptimizerMoreFields;
}

// read_listing reads the Listing record for this one field; label, last in the table, may be left
// out.
constexpr Field kOptimizerOptionAddFields[] = {
    field<&OptimizerOptionAdd::project_id>("projectId", "string"),
    field<&OptimizerOptionAdd::listing, &read_listing>("listing", "Listing"),
    field<&OptimizerOptionAdd::label>("label", "string", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerOptionAdd>) {
  return reader_of<kOptimizerOptionAddFields>("struct variant Action::OptimizerOptionAdd");
}

std::span<const Field> record_fields(json::Tag<OptimizerOptionAdd>) {
  return kOptimizerOptionAddFields;
}

// projectId, optionId and the whole replacement listing, all compulsory.
constexpr Field kOptimizerOptionUpdateFields[] = {
    field<&OptimizerOptionUpdate::project_id>("projectId", "string"),
    field<&OptimizerOptionUpdate::option_id>("optionId", "string"),
    field<&OptimizerOptionUpdate::listing, &read_listing>("listing", "Listing"),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerOptionUpdate>) {
  return reader_of<kOptimizerOptionUpdateFields>("struct variant Action::OptimizerOptionUpdate");
}

std::span<const Field> record_fields(json::Tag<OptimizerOptionUpdate>) {
  return kOptimizerOptionUpdateFields;
}

// Only the two ids; no listing travels with a removal.
constexpr Field kOptimizerOptionRemoveFields[] = {
    field<&OptimizerOptionRemove::project_id>("projectId", "string"),
    field<&OptimizerOptionRemove::option_id>("optionId", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerOptionRemove>) {
  return reader_of<kOptimizerOptionRemoveFields>("struct variant Action::OptimizerOptionRemove");
}

std::span<const Field> record_fields(json::Tag<OptimizerOptionRemove>) {
  return kOptimizerOptionRemoveFields;
}

// corePhrases is compulsory, as are both ids.
constexpr Field kOptimizerChooseFields[] = {
    field<&OptimizerChoose::project_id>("projectId", "string"),
    field<&OptimizerChoose::option_id>("optionId", "string"),
    field<&OptimizerChoose::core_phrases>("corePhrases", "Array<string>"),
};

const json::RecordDescriptor& json_record(json::Tag<OptimizerChoose>) {
  return reader_of<kOptimizerChooseFields>("struct variant Action::OptimizerChoose");
}

std::span<const Field> record_fields(json::Tag<OptimizerChoose>) {
  return kOptimizerChooseFields;
}

}  // namespace engine::api
