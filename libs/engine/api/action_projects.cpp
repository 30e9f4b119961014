#include "engine/api/action_projects.h"

#include "engine/api/action_fields.h"
#include "quor-core/json/store_names.h"

namespace engine::api {

namespace json = quor_core::json;

const json::RecordDescriptor& json_record(json::Tag<ProjectAdd>) {
  using R = ProjectAdd;
  static constexpr json::Field kFields[] = {
      json::field<&R::store>("store"),        json::field<&R::app_id_or_url>("appIdOrUrl"),
      json::field<&R::kind>("kind"),          optional_field<&R::folder_id>("folderId"),
      optional_field<&R::markets>("markets"), optional_field<&R::brief>("brief"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ProjectAdd", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ProjectAddAll>) {
  static constexpr json::Field kFields[] = {json::field<&ProjectAddAll::store>("store")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ProjectAddAll", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ProjectBrainstorm>) {
  using R = ProjectBrainstorm;
  static constexpr json::Field kFields[] = {
      json::field<&R::store>("store"),
      json::field<&R::brief>("brief"),
      optional_field<&R::markets>("markets"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ProjectBrainstorm",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ProjectUpdate>) {
  using R = ProjectUpdate;
  static constexpr json::Field kFields[] = {
      json::field<&R::id>("id"),
      optional_field<&R::name>("name"),
      optional_field<&R::brief>("brief"),
      optional_field<&R::auto_check>("autoCheck"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ProjectUpdate", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ProjectMarkets>) {
  using R = ProjectMarkets;
  static constexpr json::Field kFields[] = {
      json::field<&R::id>("id"),
      json::field<&R::markets>("markets"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ProjectMarkets", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ProjectMove>) {
  using R = ProjectMove;
  static constexpr json::Field kFields[] = {
      json::field<&R::id>("id"),
      json::field<&R::folder_id>("folderId"),  // its array element is compulsory
      optional_field<&R::before_id>("beforeId"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ProjectMove", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ProjectRemove>) {
  static constexpr json::Field kFields[] = {json::field<&ProjectRemove::id>("id")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ProjectRemove", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ProjectResync>) {
  static constexpr json::Field kFields[] = {json::field<&ProjectResync::id>("id")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::ProjectResync", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<FolderCreate>) {
  static constexpr json::Field kFields[] = {json::field<&FolderCreate::name>("name")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::FolderCreate", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<FolderRename>) {
  using R = FolderRename;
  static constexpr json::Field kFields[] = {
      json::field<&R::id>("id"),
      json::field<&R::name>("name"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::FolderRename", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<FolderRemove>) {
  static constexpr json::Field kFields[] = {json::field<&FolderRemove::id>("id")};
  static constexpr json::RecordDescriptor kRecord{"struct variant Action::FolderRemove", kFields};
  return kRecord;
}

}  // namespace engine::api
