#include "engine/api/action_keywords.h"

#include "engine/api/action_fields.h"

namespace engine::api {

namespace json = quor_core::json;

const json::RecordDescriptor& json_record(json::Tag<KeywordAdd>) {
  using R = KeywordAdd;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::label>("label"),
      json::field<&R::localize>("localize"),
      json::field<&R::section>("section"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::KeywordAdd", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<KeywordUpdate>) {
  using R = KeywordUpdate;
  static constexpr json::Field kFields[] = {
      json::field<&R::id>("id"),
      json::field<&R::label>("label"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::KeywordUpdate", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<KeywordHide>) {
  using R = KeywordHide;
  static constexpr json::Field kFields[] = {
      json::field<&R::id>("id"),
      json::field<&R::hidden>("hidden"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::KeywordHide", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<KeywordRemove>) {
  static constexpr json::Field kFields[] = {json::field<&KeywordRemove::id>("id")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::KeywordRemove", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<KeywordLocalize>) {
  using R = KeywordLocalize;
  static constexpr json::Field kFields[] = {
      json::field<&R::id>("id"),
      optional_field<&R::markets>("markets"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::KeywordLocalize",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<KeywordsSuggest>) {
  using R = KeywordsSuggest;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      optional_field<&R::count>("count"),
      optional_field<&R::hint>("hint"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::KeywordsSuggest",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<TermSet>) {
  using R = TermSet;
  static constexpr json::Field kFields[] = {
      json::field<&R::keyword_id>("keywordId"),
      json::field<&R::market>("market"),
      json::field<&R::phrase>("phrase"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::TermSet", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<CheckRun>) {
  using R = CheckRun;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      optional_field<&R::markets>("markets"),
      optional_field<&R::force>("force"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::CheckRun", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<PopularityFetch>) {
  using R = PopularityFetch;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      optional_field<&R::markets>("markets"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::PopularityFetch",
                                                  kFields};
  return kRecord;
}

}  // namespace engine::api
