// Versions, exported files, import previews and the self-update.
#include <nlohmann/json.hpp>

#include "engine/api/consoles.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/import_preview.h"
#include "engine/api/record_enums.h"
#include "engine/api/record_fields.h"
#include "engine/api/update_status.h"
#include "quor-core/choices.h"

namespace engine::api {
namespace {

// Written in table order by to_value; editable is the only nullable key.
constexpr Field kNextVersion[] = {
    written_field<&NextVersion::editable>("editable", "string | null"),
    written_field<&NextVersion::suggested>("suggested", "string"),
};

// Key and type only, with no members, so ExportFile is declared here but written by nothing in
// this file; encoding takes one of the two kFileEncoding names.
constexpr Field kExportFile[] = {
    {"fileName", "string"},
    {"mime", "string"},
    {"content", "string", kRequired, {" Text, or base64 for binary formats (see `encoding`)."}},
    {"path",
     "string | null",
     kRequired,
     {" Where the file was written (exports dir), when written by an action."}},
    {"encoding", "FileEncoding"},
};

// The two values of FileEncoding, declared below.
constexpr std::string_view kFileEncoding[] = {"utf8", "base64"};

// Counts and name lists from an import preview, written in table order by to_value; format uses
// the ImportFormat names from quor_core.
constexpr Field kImportPreview[] = {
    written_field<&ImportPreview::format>("format", "ImportFormat"),
    written_field<&ImportPreview::rows>("rows", "number"),
    written_field<&ImportPreview::apps>("apps", "Array<string>"),
    written_field<&ImportPreview::keywords>("keywords", "Array<string>"),
    written_field<&ImportPreview::countries>("countries", "Array<string>"),
    written_field<&ImportPreview::skipped>("skipped", "number"),
};
static_assert(every_field_written(kImportPreview));

// Built with field and covered by no static_assert here; latest, notes, progress and error are
// each typed to allow null.
constexpr Field kUpdateStatus[] = {
    field<&UpdateStatus::state>("state", "UpdateState"),
    field<&UpdateStatus::current>("current", "string"),
    field<&UpdateStatus::latest>("latest", "string | null"),
    field<&UpdateStatus::notes>("notes", "string | null"),
    field<&UpdateStatus::progress>("progress", "number | null"),
    field<&UpdateStatus::error>("error", "string | null"),
};

constexpr Declaration kFilesDeclarations[] = {
    record("NextVersion", kNextVersion),
    record("ExportFile", kExportFile),
    enumeration("FileEncoding", kFileEncoding),
    enumeration("ImportFormat", quor_core::kImportFormatNames),
    record("ImportPreview", kImportPreview),
    enumeration("UpdateState", kUpdateStateNames),
    record("UpdateStatus", kUpdateStatus),
};

}  // namespace

// The span views static storage and stays valid for the program's lifetime.
std::span<const Declaration> file_declarations() {
  return kFilesDeclarations;
}

// Returns EnumNames rather than a span, unlike the other json_enum_names overloads in these files.
EnumNames json_enum_names(quor_core::json::Tag<UpdateState>) {
  return kUpdateStateNames;
}

nlohmann::ordered_json to_value(const NextVersion& next) {
  return write_fields_in_order(kNextVersion, &next);
}

nlohmann::ordered_json to_value(const ImportPreview& preview) {
  return write_fields_in_order(kImportPreview, &preview);
}

// Written as nlohmann::json, so keys are sorted instead of following the kUpdateStatus order.
nlohmann::json to_value(const UpdateStatus& status) {
  return write_fields(kUpdateStatus, &status);
}

}  // namespace engine::api
