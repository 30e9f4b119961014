/*
 * Gives each assistant and console action a constant table of its JSON fields, plus two lookups
 * over that table. json_record builds that kind's reader from the table, and record_fields returns
 * the same table. Because both come from one table per kind, what is read and what is described
 * stay in step. Each entry pairs a camelCase key and a declared type name with a snake_case
 * member.
 */
#include "engine/api/action_assistant.h"

#include "engine/api/record_fields.h"
#include "quor-core/json/store_names.h"

namespace engine::api {

namespace json = quor_core::json;

// Only ai is marked kOptional, so projectId, text and scope carry no such mark. scope and ai are
// declared by their enum type names.
constexpr Field kAssistantAskFields[] = {
    field<&AssistantAsk::project_id>("projectId", "string"),
    field<&AssistantAsk::text>("text", "string"),
    field<&AssistantAsk::scope>("scope", "AssistantScope"),
    field<&AssistantAsk::ai>("ai", "AiProviderId", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<AssistantAsk>) {
  // The quoted name identifies this kind to the reader built from the table.
  return reader_of<kAssistantAskFields>("struct variant Action::AssistantAsk");
}

std::span<const Field> record_fields(json::Tag<AssistantAsk>) {
  return kAssistantAskFields;
}

constexpr Field kAssistantClearFields[] = {
    field<&AssistantClear::project_id>("projectId", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<AssistantClear>) {
  return reader_of<kAssistantClearFields>("struct variant Action::AssistantClear");
}

std::span<const Field> record_fields(json::Tag<AssistantClear>) {
  return kAssistantClearFields;
}

// Apply and Dismiss share these three fields, and only actionIds is marked optional.
constexpr Field kAssistantApplyFields[] = {
    field<&AssistantApply::project_id>("projectId", "string"),
    field<&AssistantApply::message_id>("messageId", "string"),
    field<&AssistantApply::action_ids>("actionIds", "Array<string>", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<AssistantApply>) {
  return reader_of<kAssistantApplyFields>("struct variant Action::AssistantApply");
}

std::span<const Field> record_fields(json::Tag<AssistantApply>) {
  return kAssistantApplyFields;
}

constexpr Field kAssistantDismissFields[] = {
    field<&AssistantDismiss::project_id>("projectId", "string"),
    field<&AssistantDismiss::message_id>("messageId", "string"),
    field<&AssistantDismiss::action_ids>("actionIds", "Array<string>", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<AssistantDismiss>) {
  return reader_of<kAssistantDismissFields>("struct variant Action::AssistantDismiss");
}

std::span<const Field> record_fields(json::Tag<AssistantDismiss>) {
  return kAssistantDismissFields;
}

// credentials is read by read_console_credentials, which reads the store-tagged union, rather than
// by a plain member reader. The top-level store key is a separate field.
constexpr Field kConsoleConnectFields[] = {
    field<&ConsoleConnect::store>("store", "Store"),
    field<&ConsoleConnect::credentials, &read_console_credentials>("credentials",
                                                                   "ConsoleCredentials"),
};

const json::RecordDescriptor& json_record(json::Tag<ConsoleConnect>) {
  return reader_of<kConsoleConnectFields>("struct variant Action::ConsoleConnect");
}

std::span<const Field> record_fields(json::Tag<ConsoleConnect>) {
  return kConsoleConnectFields;
}

// Test and disconnect each carry only the account id as a string.
constexpr Field kConsoleTestFields[] = {
    field<&ConsoleTest::account_id>("accountId", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<ConsoleTest>) {
  return reader_of<kConsoleTestFields>("struct variant Action::ConsoleTest");
}

std::span<const Field> record_fields(json::Tag<ConsoleTest>) {
  return kConsoleTestFields;
}

constexpr Field kConsoleDisconnectFields[] = {
    field<&ConsoleDisconnect::account_id>("accountId", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<ConsoleDisconnect>) {
  return reader_of<kConsoleDisconnectFields>("struct variant Action::ConsoleDisconnect");
}

std::span<const Field> record_fields(json::Tag<ConsoleDisconnect>) {
  return kConsoleDisconnectFields;
}

}  // namespace engine::api
