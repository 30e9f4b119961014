#include "engine/api/action_data.h"

#include <nlohmann/json.hpp>

#include "engine/api/action_fields.h"
#include "quor-core/json/store_names.h"

namespace engine::api {

namespace json = quor_core::json;

const json::RecordDescriptor& json_record(json::Tag<PopularityConnect>) {
  using R = PopularityConnect;
  static constexpr json::Field kFields[] = {
      json::field<&R::source, &read_popularity_source>("source"),
      json::field<&R::credentials, &read_popularity_credentials>("credentials"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::PopularityConnect",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<PopularityDisconnect>) {
  static constexpr json::Field kFields[] = {
      json::field<&PopularityDisconnect::source, &read_popularity_source>("source")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::PopularityDisconnect",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<JobStop>) {
  static constexpr json::Field kFields[] = {json::field<&JobStop::job_id>("jobId")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::JobStop", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<SettingsSave>) {
  static constexpr json::Field kFields[] = {
      json::field<&SettingsSave::settings, &read_json_value>("settings")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::SettingsSave", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ImportFile>) {
  using R = ImportFile;
  static constexpr json::Field kFields[] = {
      json::field<&R::path>("path"),
      json::field<&R::format>("format"),
      optional_field<&R::folder_id>("folderId"),
      optional_field<&R::preview>("preview"),
      optional_field<&R::project_id>("projectId"),
      optional_field<&R::store>("store"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ImportFile", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ExportBoard>) {
  using R = ExportBoard;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::format>("format"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ExportBoard", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ExportHistory>) {
  using R = ExportHistory;
  static constexpr json::Field kFields[] = {
      json::field<&R::project_id>("projectId"),
      json::field<&R::format>("format"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ExportHistory", kFields};
  return kRecord;
}

}  // namespace engine::api
