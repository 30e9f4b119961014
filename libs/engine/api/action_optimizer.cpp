#include "engine/api/action_optimizer.h"

#include "engine/api/action_fields.h"
#include "engine/api/action_records.h"

namespace engine::api {

namespace json = quor_core::json;

const json::RecordDescriptor& json_record(json::Tag<OptimizerStart>) {
  using R = OptimizerStart;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::locale>("locale"),
      optional_field<&R::directions>("directions"),
      optional_field<&R::ai>("ai"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerStart", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerMore>) {
  using R = OptimizerMore;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::count>("count"),
      optional_field<&R::directions>("directions"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerMore", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerOptionAdd>) {
  using R = OptimizerOptionAdd;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::listing, &read_listing>("listing"),
      optional_field<&R::label>("label"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerOptionAdd",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerOptionUpdate>) {
  using R = OptimizerOptionUpdate;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::option_id>("optionId"),
      json::field<&R::listing, &read_listing>("listing"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerOptionUpdate",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerOptionRemove>) {
  using R = OptimizerOptionRemove;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::option_id>("optionId"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerOptionRemove",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerChoose>) {
  using R = OptimizerChoose;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::option_id>("optionId"),
      json::field<&R::core_phrases>("corePhrases"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerChoose",
                                                  kFields};
  return kRecord;
}

}  // namespace engine::api
