/*
 * Defines the field tables of the popularity, job, settings, import and export actions. Each
 * kind's json_record reader and record_fields lookup are built from the same table. Most fields
 * use the plain reader for their member, while source, credentials and settings name a reading
 * function of their own. The quoted strings after kRequired or kOptional are per-field notes
 * carried in the table.
 */
#include "engine/api/action_data.h"

#include <nlohmann/json.hpp>

#include "engine/api/record_fields.h"
#include "quor-core/json/store_names.h"

namespace engine::api {

namespace json = quor_core::json;

// Neither key is marked optional. The credentials carry their own "source" tag inside, separate
// from this top-level source key.
constexpr Field kPopularityConnectFields[] = {
    field<&PopularityConnect::source, &read_popularity_source>("source", "PopularitySource"),
    field<&PopularityConnect::credentials, &read_popularity_credentials>("credentials",
                                                                         "PopularityCredentials"),
};

const json::RecordDescriptor& json_record(json::Tag<PopularityConnect>) {
  return reader_of<kPopularityConnectFields>("struct variant Action::PopularityConnect");
}

std::span<const Field> record_fields(json::Tag<PopularityConnect>) {
  return kPopularityConnectFields;
}

// Disconnect names the source alone, read by the same read_popularity_source as connect.
constexpr Field kPopularityDisconnectFields[] = {
    field<&PopularityDisconnect::source, &read_popularity_source>("source", "PopularitySource"),
};

const json::RecordDescriptor& json_record(json::Tag<PopularityDisconnect>) {
  return reader_of<kPopularityDisconnectFields>("struct variant Action::PopularityDisconnect");
}

std::span<const Field> record_fields(json::Tag<PopularityDisconnect>) {
  return kPopularityDisconnectFields;
}

constexpr Field kJobStopFields[] = {
    field<&JobStop::job_id>("jobId", "string"),
};

const json::RecordDescriptor& json_record(json::Tag<JobStop>) {
  return reader_of<kJobStopFields>("struct variant Action::JobStop");
}

std::span<const Field> record_fields(json::Tag<JobStop>) {
  return kJobStopFields;
}

// read_json_value takes the value as it stands, null included. The note is text carried with the
// field, not a check made by this reader.
constexpr Field kSettingsSaveFields[] = {
    field<&SettingsSave::settings, &read_json_value>(
        "settings", "Partial<Settings>", kRequired,
        {" Partial `Settings`; unknown keys are rejected."}),
};

const json::RecordDescriptor& json_record(json::Tag<SettingsSave>) {
  return reader_of<kSettingsSaveFields>("struct variant Action::SettingsSave");
}

std::span<const Field> record_fields(json::Tag<SettingsSave>) {
  return kSettingsSaveFields;
}

// Only path and format are unmarked. The last two fields carry notes marking them as extensions,
// and projectId names the project that receives the phrases.
constexpr Field kImportFileFields[] = {
    field<&ImportFile::path>("path", "string"),
    field<&ImportFile::format>("format", "ImportFormat"),
    field<&ImportFile::folder_id>("folderId", "string", kOptional),
    field<&ImportFile::preview>("preview", "boolean", kOptional),
    field<&ImportFile::project_id>(
        "projectId", "string", kOptional,
        {" Extension: add imported phrases as keywords of this project."}),
    field<&ImportFile::store>(
        "store", "Store", kOptional,
        {" Extension: store the export describes (default: the project's, else apple)."}),
};

const json::RecordDescriptor& json_record(json::Tag<ImportFile>) {
  return reader_of<kImportFileFields>("struct variant Action::ImportFile");
}

std::span<const Field> record_fields(json::Tag<ImportFile>) {
  return kImportFileFields;
}

// Board and history exports take the same two fields, both unmarked.
constexpr Field kExportBoardFields[] = {
    field<&ExportBoard::project_id>("projectId", "string"),
    field<&ExportBoard::format>("format", "ExportFormat"),
};

const json::RecordDescriptor& json_record(json::Tag<ExportBoard>) {
  return reader_of<kExportBoardFields>("struct variant Action::ExportBoard");
}

std::span<const Field> record_fields(json::Tag<ExportBoard>) {
  return kExportBoardFields;
}

// Same keys and types as the board export; only the kind differs.
constexpr Field kExportHistoryFields[] = {
    field<&ExportHistory::project_id>("projectId", "string"),
    field<&ExportHistory::format>("format", "ExportFormat"),
};

const json::RecordDescriptor& json_record(json::Tag<ExportHistory>) {
  return reader_of<kExportHistoryFields>("struct variant Action::ExportHistory");
}

std::span<const Field> record_fields(json::Tag<ExportHistory>) {
  return kExportHistoryFields;
}

}  // namespace engine::api
