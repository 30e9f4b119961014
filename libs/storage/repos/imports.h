#pragma once

// The record of each keyword import: what was imported from where, and how
// it ended. An import is created pending and ends exactly once, done (with a
// summary) or failed (with the error's text).
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/choices.h"
#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/enum_column.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

// Nothing here sets "running"; it is accepted where stored.
enum class ImportState : std::uint8_t { Pending, Running, Done, Failed };

struct ImportRecord {
  std::int64_t id = 0;
  quor_core::ImportFormat format = quor_core::ImportFormat::Csv;
  std::string path;
  std::optional<std::int64_t> folder_id;  // where new projects of the import go
  ImportState state = ImportState::Pending;
  std::uint32_t rows_total = 0;
  std::uint32_t rows_imported = 0;
  std::optional<std::string> summary;  // compact JSON text of a done import
  std::optional<std::string> error;    // why a failed import failed
  quor_core::TimePoint created_at;
  std::optional<quor_core::TimePoint> finished_at;
};

std::expected<ImportRecord, StorageError> map_import_row(const Row& row);

// NotFound "import <id> not found" when missing.
std::expected<ImportRecord, StorageError> get_import(Connection& conn, std::int64_t id);
// The path is trimmed; Invalid "import path must not be empty".
std::expected<ImportRecord, StorageError> insert_import(Connection& conn,
                                                        quor_core::ImportFormat format,
                                                        std::string_view path,
                                                        std::optional<std::int64_t> folder_id,
                                                        quor_core::TimePoint now);
// Both close a pending or running import; closing one already closed is
// Conflict "import <id> is <state>" and changes nothing.
std::expected<ImportRecord, StorageError> finish_import(Connection& conn, std::int64_t id,
                                                        const nlohmann::json& summary,
                                                        quor_core::TimePoint time);
std::expected<ImportRecord, StorageError> fail_import(Connection& conn, std::int64_t id,
                                                      std::string_view error,
                                                      quor_core::TimePoint time);
// Closes every pending or running import as failed with `error`: at start,
// those an earlier run left unfinished. Returns how many.
std::expected<std::int64_t, StorageError> fail_unfinished_imports(Connection& conn,
                                                                  std::string_view error,
                                                                  quor_core::TimePoint time);
// The newest `limit` imports, newest first.
std::expected<std::vector<ImportRecord>, StorageError> list_imports(Connection& conn,
                                                                    std::uint32_t limit);

}  // namespace storage::repos

namespace storage {

template <>
struct EnumColumn<quor_core::ImportFormat>
    : NamedEnum<EnumColumn<quor_core::ImportFormat>, quor_core::ImportFormat> {
  static constexpr std::string_view kName = "ImportFormat";
  static constexpr auto kTexts = quor_core::kImportFormatNames;
};

template <>
struct EnumColumn<repos::ImportState>
    : NamedEnum<EnumColumn<repos::ImportState>, repos::ImportState> {
  static constexpr std::string_view kName = "ImportState";
  static constexpr std::array<std::string_view, 4> kTexts = {"pending", "running", "done",
                                                             "failed"};
};

}  // namespace storage
