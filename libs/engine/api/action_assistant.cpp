#include "engine/api/action_assistant.h"

#include "engine/api/action_fields.h"
#include "quor-core/json/store_names.h"

namespace engine::api {

namespace json = quor_core::json;

const json::RecordDescriptor& json_record(json::Tag<AssistantAsk>) {
  using R = AssistantAsk;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::text>("text"),
      json::field<&R::scope>("scope"),
      optional_field<&R::ai>("ai"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::AssistantAsk", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AssistantClear>) {
  static constexpr json::Field kFields[] = {json::field<&AssistantClear::project_id>("projectId")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::AssistantClear", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AssistantApply>) {
  using R = AssistantApply;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::message_id>("messageId"),
      optional_field<&R::action_ids>("actionIds"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::AssistantApply", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AssistantDismiss>) {
  using R = AssistantDismiss;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::message_id>("messageId"),
      optional_field<&R::action_ids>("actionIds"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::AssistantDismiss",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ConsoleConnect>) {
  using R = ConsoleConnect;
  static constexpr json::Field kFields[] = {
      json::field<&R::store>("store"),
      json::field<&R::credentials, &read_console_credentials>("credentials"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ConsoleConnect", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ConsoleTest>) {
  static constexpr json::Field kFields[] = {json::field<&ConsoleTest::account_id>("accountId")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ConsoleTest", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ConsoleDisconnect>) {
  static constexpr json::Field kFields[] = {
      json::field<&ConsoleDisconnect::account_id>("accountId")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ConsoleDisconnect",
                                                  kFields};
  return kRecord;
}

}  // namespace engine::api
