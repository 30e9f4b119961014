#include "engine/api/action_integrations.h"

#include "engine/api/action_fields.h"

namespace engine::api {

namespace json = quor_core::json;

const json::RecordDescriptor& json_record(json::Tag<AiSelect>) {
  using R = AiSelect;
  static constexpr json::Field kFields[] = {
      json::field<&R::provider>("provider"),
      optional_field<&R::model>("model"),
      optional_field<&R::path>("path"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::AiSelect", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AiTest>) {
  static constexpr json::Field kFields[] = {json::field<&AiTest::provider>("provider")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::AiTest", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AlertsRead>) {
  static constexpr json::Field kFields[] = {optional_field<&AlertsRead::ids>("ids")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::AlertsRead", kFields};
  return kRecord;
}

// Kinds without fields skip every key of the object form and take no
// element in the array form.
const json::RecordDescriptor& json_record(json::Tag<AlertsClear>) {
  static constexpr json::RecordDescriptor kRecord{"unit variant Action::AlertsClear", {}};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AlertChannelsSave>) {
  using R = AlertChannelsSave;
  static constexpr json::Field kFields[] = {
      optional_field<&R::slack_webhook>("slackWebhook"),
      json::field<&R::email>("email"),
      json::field<&R::digest>("digest"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::AlertChannelsSave",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AlertChannelsTest>) {
  static constexpr json::Field kFields[] = {json::field<&AlertChannelsTest::channel>("channel")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::AlertChannelsTest",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AnalyticsRefresh>) {
  static constexpr json::Field kFields[] = {
      json::field<&AnalyticsRefresh::project_id>("projectId")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::AnalyticsRefresh",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AnalyticsConnect>) {
  using R = AnalyticsConnect;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::bucket>("bucket"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::AnalyticsConnect",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<CreativeSave>) {
  using R = CreativeSave;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::captions>("captions"),
      json::field<&R::event>("event"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::CreativeSave", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<CreativeGenerate>) {
  using R = CreativeGenerate;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      optional_field<&R::captions>("captions"),
      optional_field<&R::event>("event"),
      optional_field<&R::directions>("directions"),
      optional_field<&R::ai>("ai"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::CreativeGenerate",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<McpInstall>) {
  static constexpr json::Field kFields[] = {json::field<&McpInstall::client>("client")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::McpInstall", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<McpUninstall>) {
  static constexpr json::Field kFields[] = {json::field<&McpUninstall::client>("client")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::McpUninstall", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<UpdatesCheck>) {
  static constexpr json::RecordDescriptor kRecord{"unit variant Action::UpdatesCheck", {}};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<UpdatesInstall>) {
  static constexpr json::RecordDescriptor kRecord{"unit variant Action::UpdatesInstall", {}};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<FeedbackSend>) {
  using R = FeedbackSend;
  static constexpr json::Field kFields[] = {
      json::field<&R::kind>("kind"),
      json::field<&R::message>("message"),
      optional_field<&R::email>("email"),
      optional_field<&R::screenshot>("screenshot"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::FeedbackSend", kFields};
  return kRecord;
}

}  // namespace engine::api
