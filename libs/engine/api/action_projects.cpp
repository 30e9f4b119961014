/*
 * Holds one constant field table for each project and folder action. Each entry maps a JSON key to
 * its member and declared type, and kOptional marks the keys that may be absent. json_record
 * builds a kind's descriptor from its table through reader_of, and record_fields returns the same
 * table, which action_union.cpp feeds into the Action declaration. The reader and the declaration
 * therefore share one list of keys. The tables follow the structs' member order, which fixes the
 * order of an action's array form.
 */
#include "engine/api/action_projects.h"

#include "engine/api/record_fields.h"
#include "quor-core/json/store_names.h"

namespace engine::api {

namespace json = quor_core::json;

// store, appIdOrUrl and kind are required, while folderId, markets and brief may be absent. An add
// that carries only the three required keys reads with all three optional members as std::nullopt.
constexpr Field kProjectAddFields[] = {
    field<&ProjectAdd::store>("store", "Store"),
    field<&ProjectAdd::app_id_or_url>("appIdOrUrl", "string"),
    field<&ProjectAdd::kind>("kind", "AddKind"),
    field<&ProjectAdd::folder_id>("folderId", "string", kOptional),
    field<&ProjectAdd::markets>("markets", "Array<string>", kOptional),
    field<&ProjectAdd::brief>("brief", "string", kOptional),
};

// Each json_record is instantiated on its own table, so the descriptor and record_fields describe
// the same array.
const json::RecordDescriptor& json_record(json::Tag<ProjectAdd>) {
  return reader_of<kProjectAddFields>("struct variant Action::ProjectAdd");
}

std::span<const Field> record_fields(json::Tag<ProjectAdd>) {
  return kProjectAddFields;
}

// store is required here: the struct's Apple default does not make the key optional in JSON.
constexpr Field kProjectAddAllFields[] = {
    field<&ProjectAddAll::store>("store", "Store"),
};

const json::RecordDescriptor& json_record(json::Tag<ProjectAddAll>) {
  return reader_of<kProjectAddAllFields>("struct variant Action::ProjectAddAll");
}

std::span<const Field> record_fields(json::Tag<ProjectAddAll>) {
  return kProjectAddAllFields;
}

// brief is required here, unlike in ProjectAdd, while markets may still be absent.
constexpr Field kProjectBrainstormFields[] = {
    field<&ProjectBrainstorm::store>("store", "Store"),
    field<&ProjectBrainstorm::brief>("brief", "string"),
    field<&ProjectBrainstorm::markets>("markets", "Array<string>", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<ProjectBrainstorm>) {
  return reader_of<kProjectBrainstormFields>("struct variant Action::ProjectBrainstorm");
}

std::span<const Field> record_fields(json::Tag<ProjectBrainstorm>) {
  return kProjectBrainstormFields;
}

// Only id is required, and name, brief and autoCheck each stay std::nullopt when absent. autoCheck
// is declared as Schedule but fills the CheckSchedule member.
constexpr Field kProjectUpdateFields[] = {
    field<&ProjectUpdate::id>("id", "string"),
    field<&ProjectUpdate::name>("name", "string", kOptional),
    field<&ProjectUpdate::brief>("brief", "string", kOptional),
    field<&ProjectUpdate::auto_check>("autoCheck", "Schedule", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<ProjectUpdate>) {
  return reader_of<kProjectUpdateFields>("struct variant Action::ProjectUpdate");
}

std::span<const Field> record_fields(json::Tag<ProjectUpdate>) {
  return kProjectUpdateFields;
}

// Both keys are required. "markets": [] reads as a present list with no markets, not as an absent
// key.
constexpr Field kProjectMarketsFields[] = {
    field<&ProjectMarkets::id>("id", "string"),
    field<&ProjectMarkets::markets>("markets", "Array<string>"),
};

const json::RecordDescriptor& json_record(json::Tag<ProjectMarkets>) {
  return reader_of<kProjectMarketsFields>("struct variant Action::ProjectMarkets");
}

std::span<const Field> record_fields(json::Tag<ProjectMarkets>) {
  return kProjectMarketsFields;
}

// folderId has no kOptional, so the key must appear in the object form as well.
// {"id":"7","folderId":null} is complete and leaves folder_id as std::nullopt.
constexpr Field kProjectMoveFields[] = {
    field<&ProjectMove::id>("id", "string"),
    // Sent as null to move the project out of its folder; its array element
    // is compulsory.
    field<&ProjectMove::folder_id>("folderId", "string | null"),
    field<&ProjectMove::before_id>("beforeId", "string", kOptional),
};

const json::RecordDescriptor& json_record(json::Tag<ProjectMove>) {
  return reader_of<kProjectMoveFields>("struct variant Action::ProjectMove");
}

std::span<const Field> record_fields(json::Tag<ProjectMove>) {
  return kProjectMoveFields;
}

// Remove and resync have the same single required id key and are told apart only by their tags.
constexpr Field kProjectRemoveFields[] = {
    field<&ProjectRemove::id>("id", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<ProjectRemove>) {
  return reader_of<kProjectRemoveFields>("struct variant Action::ProjectRemove");
}

std::span<const Field> record_fields(json::Tag<ProjectRemove>) {
  return kProjectRemoveFields;
}

constexpr Field kProjectResyncFields[] = {
    field<&ProjectResync::id>("id", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<ProjectResync>) {
  return reader_of<kProjectResyncFields>("struct variant Action::ProjectResync");
}

std::span<const Field> record_fields(json::Tag<ProjectResync>) {
  return kProjectResyncFields;
}

// name is required, but nothing in the table checks its length, so {"name":""} reads.
constexpr Field kFolderCreateFields[] = {
    field<&FolderCreate::name>("name", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<FolderCreate>) {
  return reader_of<kFolderCreateFields>("struct variant Action::FolderCreate");
}

std::span<const Field> record_fields(json::Tag<FolderCreate>) {
  return kFolderCreateFields;
}

// Both keys are required, so a rename cannot leave out either the folder or the new name.
constexpr Field kFolderRenameFields[] = {
    field<&FolderRename::id>("id", "string"),
    field<&FolderRename::name>("name", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<FolderRename>) {
  return reader_of<kFolderRenameFields>("struct variant Action::FolderRename");
}

std::span<const Field> record_fields(json::Tag<FolderRename>) {
  return kFolderRenameFields;
}

constexpr Field kFolderRemoveFields[] = {
    field<&FolderRemove::id>("id", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<FolderRemove>) {
  return reader_of<kFolderRemoveFields>("struct variant Action::FolderRemove");
}

std::span<const Field> record_fields(json::Tag<FolderRemove>) {
  return kFolderRemoveFields;
}

}  // namespace engine::api
