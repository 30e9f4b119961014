#include "storage/schema.h"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <string>

#include "quor-core/log.h"
#include "storage/own/sql_access.h"
#include "storage/transaction.h"

namespace storage {
namespace migrations {
extern const std::string_view kScript1;
extern const std::string_view kScript2;
extern const std::string_view kScript3;
extern const std::string_view kScript4;
extern const std::string_view kScript5;
}  // namespace migrations

namespace {

std::expected<void, StorageError> apply_migration(Connection& conn, std::uint32_t version,
                                                  std::string_view script) {
  auto transaction = TRY(Transaction::begin(conn));
  TRY(sql_of(conn).execute_batch(script));
  TRY(sql_of(conn).execute_batch(fmt::format("PRAGMA user_version = {}", version)));
  return transaction.commit();
}

}  // namespace

std::span<const std::string_view> schema_migrations() {
  // The array's size is kSchemaVersion, so adding a script means raising the constant too.
  static const std::array<std::string_view, kSchemaVersion> scripts = {
      migrations::kScript1, migrations::kScript2, migrations::kScript3, migrations::kScript4,
      migrations::kScript5};
  return scripts;
}

std::expected<std::uint32_t, StorageError> read_user_version(Connection& conn) {
  const auto read = TRY(sql_of(conn).query_one(
      "PRAGMA user_version", [](const Row& row) { return row.get<std::int64_t>(0); }));
  // No row reads as version 0.
  const std::int64_t version = read.value_or(0);
  if (version < 0 || version > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(StorageError::invalid(fmt::format("bad user_version {}", version)));
  }
  return static_cast<std::uint32_t>(version);
}

std::expected<std::uint32_t, StorageError> run_migrations(Connection& conn) {
  const auto scripts = schema_migrations();
  const auto supported = static_cast<std::uint32_t>(scripts.size());
  const std::uint32_t found = TRY(read_user_version(conn));
  // Checked before any script runs, so a newer file is not touched.
  if (found > supported) return std::unexpected(StorageError::SchemaTooNew{found, supported});
  // From found 3 with 5 supported, scripts[3] and scripts[4] run as versions 4 and 5. When found
  // equals supported, nothing runs.
  for (std::uint32_t version = found + 1; version <= supported; ++version) {
    TRY(apply_migration(conn, version, scripts[version - 1]));
    quor_core::log::info("storage::schema", "applied storage migration",
                         {{"version", std::to_string(version)}});
  }
  return read_user_version(conn);
}

}  // namespace storage
