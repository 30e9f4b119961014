#include "engine/api/action_optimizer_locales.h"

#include "engine/api/action_fields.h"

namespace engine::api {

namespace json = quor_core::json;

const json::RecordDescriptor& json_record(json::Tag<OptimizerLocalize>) {
  using R = OptimizerLocalize;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),     optional_field<&R::locales>("locales"),
      optional_field<&R::directions>("directions"), optional_field<&R::remaining>("remaining"),
      optional_field<&R::scope>("scope"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerLocalize",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerLocaleSet>) {
  using R = OptimizerLocaleSet;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::locale>("locale"),
      json::field<&R::fields>("fields"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerLocaleSet",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerLocalePick>) {
  using R = OptimizerLocalePick;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::locale>("locale"),
      json::field<&R::keyword>("keyword"),
      json::field<&R::phrase>("phrase"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerLocalePick",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerClear>) {
  static constexpr json::Field kFields[] = {json::field<&OptimizerClear::project_id>("projectId")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerClear", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerPublish>) {
  using R = OptimizerPublish;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      optional_field<&R::version_string>("versionString"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerPublish",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerCopySet>) {
  using R = OptimizerCopySet;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      optional_field<&R::description>("description"),
      optional_field<&R::promotional_text>("promotionalText"),
      optional_field<&R::publish_description>("publishDescription"),
      optional_field<&R::publish_promotional_text>("publishPromotionalText"),
      optional_field<&R::target_phrases>("targetPhrases"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerCopySet",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerCopyRewrite>) {
  using R = OptimizerCopyRewrite;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      optional_field<&R::fields>("fields"),
      optional_field<&R::directions>("directions"),
      optional_field<&R::ai>("ai"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerCopyRewrite",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OptimizerExport>) {
  using R = OptimizerExport;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::format>("format"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::OptimizerExport",
                                                  kFields};
  return kRecord;
}

}  // namespace engine::api
