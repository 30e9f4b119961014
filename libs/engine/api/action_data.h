#pragma once

// The actions on popularity sources, jobs, settings, imports and exports.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/api/action_credentials.h"
#include "engine/api/action_enums.h"
#include "engine/api/declaration.h"
#include "engine/api/json_value.h"

namespace engine::api {

// `source` is not compared with the credentials' own source here.
struct PopularityConnect {
  static constexpr std::string_view kTag = "popularity.connect";
  quor_core::PopularitySource source = quor_core::PopularitySource::AppleAds;
  PopularityCredentials credentials;
  friend bool operator==(const PopularityConnect&, const PopularityConnect&) = default;
};

struct PopularityDisconnect {
  static constexpr std::string_view kTag = "popularity.disconnect";
  quor_core::PopularitySource source = quor_core::PopularitySource::AppleAds;
  friend bool operator==(const PopularityDisconnect&, const PopularityDisconnect&) = default;
};

struct JobStop {
  static constexpr std::string_view kTag = "job.stop";
  std::string job_id;
  friend bool operator==(const JobStop&, const JobStop&) = default;
};

// Settings to merge into the saved ones, as sent: any JSON value, null
// included; the settings save refuses what is not an object of settings.
struct SettingsSave {
  static constexpr std::string_view kTag = "settings.save";
  JsonValue settings;
  friend bool operator==(const SettingsSave&, const SettingsSave&) = default;
};

struct ImportFile {
  static constexpr std::string_view kTag = "import.file";
  std::string path;  // as given; the dispatcher decides where it may lead
  quor_core::ImportFormat format = quor_core::ImportFormat::Astro;
  std::optional<std::string> folder_id{};  // carried, not acted on
  std::optional<bool> preview{};
  std::optional<std::string> project_id{};  // receives the imported phrases as keywords
  std::optional<quor_core::Store> store{};  // the store the file describes
  friend bool operator==(const ImportFile&, const ImportFile&) = default;
};

struct ExportBoard {
  static constexpr std::string_view kTag = "export.board";
  std::string project_id;
  ExportFormat format = ExportFormat::Csv;
  friend bool operator==(const ExportBoard&, const ExportBoard&) = default;
};

struct ExportHistory {
  static constexpr std::string_view kTag = "export.history";
  std::string project_id;
  ExportFormat format = ExportFormat::Csv;
  friend bool operator==(const ExportHistory&, const ExportHistory&) = default;
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<PopularityConnect>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<PopularityDisconnect>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<JobStop>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<SettingsSave>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ImportFile>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ExportBoard>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ExportHistory>);

// Each kind's field table: its keys, declared types and members.
std::span<const Field> record_fields(quor_core::json::Tag<PopularityConnect>);
std::span<const Field> record_fields(quor_core::json::Tag<PopularityDisconnect>);
std::span<const Field> record_fields(quor_core::json::Tag<JobStop>);
std::span<const Field> record_fields(quor_core::json::Tag<SettingsSave>);
std::span<const Field> record_fields(quor_core::json::Tag<ImportFile>);
std::span<const Field> record_fields(quor_core::json::Tag<ExportBoard>);
std::span<const Field> record_fields(quor_core::json::Tag<ExportHistory>);

}  // namespace engine::api
