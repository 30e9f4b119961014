#pragma once

// The schema and its migrations. "PRAGMA user_version" holds the version;
// script N takes a database from version N-1 to N, each in a transaction of
// its own, so a failed step leaves the file at the last committed version.
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "storage/connection.h"
#include "storage/error.h"

namespace storage {

inline constexpr std::uint32_t kSchemaVersion = 5;

// The migration scripts in version order (kSchemaVersion of them).
std::span<const std::string_view> schema_migrations();

// "PRAGMA user_version"; Invalid "bad user_version <n>" when it is negative.
std::expected<std::uint32_t, StorageError> read_user_version(Connection& conn);

// Brings the schema to kSchemaVersion and returns the version read back.
// A newer file fails with SchemaTooNew and is left alone.
std::expected<std::uint32_t, StorageError> run_migrations(Connection& conn);

}  // namespace storage
