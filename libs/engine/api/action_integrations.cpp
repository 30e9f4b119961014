/*
 * Defines, for each integration action kind, the field table the JSON reader uses: the wire key,
 * the declared type name, whether the key may be left out, and any extra help text. Each
 * json_record passes its table and a descriptor name to reader_of, and the matching record_fields
 * hands back that same table, so the reader and the field listing share one source. Kinds without
 * members use a fixed descriptor with no fields and return an empty table instead.
 */
#include "engine/api/action_integrations.h"

#include "engine/api/record_fields.h"

namespace engine::api {

namespace json = quor_core::json;

// Entries follow the order of the array form's elements; keys are the camelCase wire spellings of
// the snake_case members. The trailing text list on path is extra description carried with that
// field.
constexpr Field kAiSelectFields[] = {
    field<&AiSelect::provider>("provider", "AiProviderId"),
    field<&AiSelect::model>("model", "string", kOptional),
    field<&AiSelect::path>("path", "string", kOptional,
                           {" Pin one installed copy (a path from `ai_status` installations)."}),
};

const json::RecordDescriptor& json_record(json::Tag<AiSelect>) {
  // The descriptor name labels this kind; record_fields below returns the same table.
  return reader_of<kAiSelectFields>("struct variant Action::AiSelect");
}

std::span<const Field> record_fields(json::Tag<AiSelect>) {
  return kAiSelectFields;
}

constexpr Field kAiTestFields[] = {
    field<&AiTest::provider>("provider", "AiProviderId"),
};

const json::RecordDescriptor& json_record(json::Tag<AiTest>) {
  return reader_of<kAiTestFields>("struct variant Action::AiTest");
}

std::span<const Field> record_fields(json::Tag<AiTest>) {
  return kAiTestFields;
}

// ids may be left out, leaving the member none.
constexpr Field kAlertsReadFields[] = {
    field<&AlertsRead::ids>("ids", "Array<string>", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<AlertsRead>) {
  return reader_of<kAlertsReadFields>("struct variant Action::AlertsRead");
}

std::span<const Field> record_fields(json::Tag<AlertsRead>) {
  return kAlertsReadFields;
}

// Kinds without fields skip every key of the object form and take no
// element in the array form.
const json::RecordDescriptor& json_record(json::Tag<AlertsClear>) {
  // Constant-initialised, so nothing is constructed on the first call, and the returned reference
  // stays valid for the whole run.
  static constexpr json::RecordDescriptor kRecord{"unit variant Action::AlertsClear", {}};
  return kRecord;
}

std::span<const Field> record_fields(json::Tag<AlertsClear>) {
  // {} builds an empty span, matching the descriptor's empty field list.
  return {};
}

// email and digest carry no kOptional, so both are compulsory.
constexpr Field kAlertChannelsSaveFields[] = {
    field<&AlertChannelsSave::slack_webhook>("slackWebhook", "string", kOptional),
    field<&AlertChannelsSave::email>("email", "boolean"),
    field<&AlertChannelsSave::digest>("digest", "AlertDigest"),
};

const json::RecordDescriptor& json_record(json::Tag<AlertChannelsSave>) {
  return reader_of<kAlertChannelsSaveFields>("struct variant Action::AlertChannelsSave");
}

std::span<const Field> record_fields(json::Tag<AlertChannelsSave>) {
  return kAlertChannelsSaveFields;
}

// channel is read by AlertChannelId's names, slack or email.
constexpr Field kAlertChannelsTestFields[] = {
    field<&AlertChannelsTest::channel>("channel", "AlertChannelId"),
};

const json::RecordDescriptor& json_record(json::Tag<AlertChannelsTest>) {
  return reader_of<kAlertChannelsTestFields>("struct variant Action::AlertChannelsTest");
}

std::span<const Field> record_fields(json::Tag<AlertChannelsTest>) {
  return kAlertChannelsTestFields;
}

constexpr Field kAnalyticsRefreshFields[] = {
    field<&AnalyticsRefresh::project_id>("projectId", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<AnalyticsRefresh>) {
  return reader_of<kAnalyticsRefreshFields>("struct variant Action::AnalyticsRefresh");
}

std::span<const Field> record_fields(json::Tag<AnalyticsRefresh>) {
  return kAnalyticsRefreshFields;
}

constexpr Field kAnalyticsConnectFields[] = {
    field<&AnalyticsConnect::project_id>("projectId", "string"),
    field<&AnalyticsConnect::bucket>("bucket", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<AnalyticsConnect>) {
  return reader_of<kAnalyticsConnectFields>("struct variant Action::AnalyticsConnect");
}

std::span<const Field> record_fields(json::Tag<AnalyticsConnect>) {
  return kAnalyticsConnectFields;
}

constexpr Field kCreativeSaveFields[] = {
    field<&CreativeSave::project_id>("projectId", "string"),
    field<&CreativeSave::captions>("captions", "Array<string>"),
    field<&CreativeSave::event>("event", "CreativeEvent"),
};

const json::RecordDescriptor& json_record(json::Tag<CreativeSave>) {
  return reader_of<kCreativeSaveFields>("struct variant Action::CreativeSave");
}

std::span<const Field> record_fields(json::Tag<CreativeSave>) {
  return kCreativeSaveFields;
}

// Same key as in creative.save but a different shape: captions here is a count read as a number,
// and event is a yes-or-no. Every key but projectId may be left out.
constexpr Field kCreativeGenerateFields[] = {
    field<&CreativeGenerate::project_id>("projectId", "string"),
    field<&CreativeGenerate::captions>("captions", "number", kOptional),
    field<&CreativeGenerate::event>("event", "boolean", kOptional),
    field<&CreativeGenerate::directions>("directions", "string", kOptional),
    field<&CreativeGenerate::ai>("ai", "AiProviderId", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<CreativeGenerate>) {
  return reader_of<kCreativeGenerateFields>("struct variant Action::CreativeGenerate");
}

std::span<const Field> record_fields(json::Tag<CreativeGenerate>) {
  return kCreativeGenerateFields;
}

constexpr Field kMcpInstallFields[] = {
    field<&McpInstall::client>("client", "McpClientId"),
};

const json::RecordDescriptor& json_record(json::Tag<McpInstall>) {
  return reader_of<kMcpInstallFields>("struct variant Action::McpInstall");
}

std::span<const Field> record_fields(json::Tag<McpInstall>) {
  return kMcpInstallFields;
}

// Same shape as mcp.install, each naming its client by McpClientId's names.
constexpr Field kMcpUninstallFields[] = {
    field<&McpUninstall::client>("client", "McpClientId"),
};

const json::RecordDescriptor& json_record(json::Tag<McpUninstall>) {
  return reader_of<kMcpUninstallFields>("struct variant Action::McpUninstall");
}

std::span<const Field> record_fields(json::Tag<McpUninstall>) {
  return kMcpUninstallFields;
}

// Like AlertsClear, a kind with no members; its descriptor name says unit variant rather than
// struct variant.
const json::RecordDescriptor& json_record(json::Tag<UpdatesCheck>) {
  static constexpr json::RecordDescriptor kRecord{"unit variant Action::UpdatesCheck", {}};
  return kRecord;
}

std::span<const Field> record_fields(json::Tag<UpdatesCheck>) {
  return {};
}

const json::RecordDescriptor& json_record(json::Tag<UpdatesInstall>) {
  static constexpr json::RecordDescriptor kRecord{"unit variant Action::UpdatesInstall", {}};
  return kRecord;
}

std::span<const Field> record_fields(json::Tag<UpdatesInstall>) {
  return {};
}

// kind and message are compulsory; kind is read by FeedbackKind's names, bug or idea.
constexpr Field kFeedbackSendFields[] = {
    field<&FeedbackSend::kind>("kind", "FeedbackKind"),
    field<&FeedbackSend::message>("message", "string"),
    field<&FeedbackSend::email>("email", "string", kOptional),
    field<&FeedbackSend::screenshot>("screenshot", "string", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<FeedbackSend>) {
  return reader_of<kFeedbackSendFields>("struct variant Action::FeedbackSend");
}

std::span<const Field> record_fields(json::Tag<FeedbackSend>) {
  return kFeedbackSendFields;
}

}  // namespace engine::api
