/*
 * Converts the current row of a stepped statement into C++ values. Each typed reader starts from
 * type_of, which checks the column index and the storage class. Mismatches are reported through
 * conversion_error, so callers see the column number and what was found there.
 */
#include "storage/row.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "quor-core/text/utf8.h"

#include <limits>

namespace storage {

std::string_view Row::type_name(Type type) {
  switch (type) {
    case Type::Integer:
      return "INTEGER";
    case Type::Real:
      return "REAL";
    case Type::Text:
      return "TEXT";
    case Type::Blob:
      return "BLOB";
    case Type::Null:
      return "NULL";
  }
  // Reached only for a value outside the enumeration.
  return "NULL";
}

StorageError Row::conversion_error(int column, std::string detail) {
  // Code 0 marks a failure found by this layer, not one reported by SQLite.
  return StorageError::Database{0,
                                fmt::format("conversion failed at column {}: {}", column, detail)};
}

std::expected<Row::Type, StorageError> Row::type_of(int column) const {
  // Checked first, since SQLite's column calls are not defined for an index outside the result.
  if (column < 0 || column >= sqlite3_column_count(stmt_)) {
    return std::unexpected(conversion_error(column, "no such column"));
  }
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
      return Type::Integer;
    case SQLITE_FLOAT:
      return Type::Real;
    case SQLITE_TEXT:
      return Type::Text;
    case SQLITE_BLOB:
      return Type::Blob;
    default:
      return Type::Null;
  }
}

std::expected<void, StorageError> Row::expect(int column, Type want) const {
  const Type type = TRY(type_of(column));
  if (type == want) return {};
  return std::unexpected(conversion_error(
      column, fmt::format("expected {}, found {}", type_name(want), type_name(type))));
}

std::expected<std::int64_t, StorageError> Row::integer(int column) const {
  TRY(expect(column, Type::Integer));
  return sqlite3_column_int64(stmt_, column);
}

std::expected<std::uint32_t, StorageError> Row::unsigned_up_to(int column,
                                                               std::uint32_t max) const {
  const std::int64_t value = TRY(integer(column));
  // For std::uint8_t max is 255, so a stored 300 fails with "integer 300 out of range 0..255".
  if (value < 0 || value > max) {
    return std::unexpected(
        conversion_error(column, fmt::format("integer {} out of range 0..{}", value, max)));
  }
  return static_cast<std::uint32_t>(value);
}

std::expected<double, StorageError> Row::real(int column) const {
  const Type type = TRY(type_of(column));
  // An INTEGER widens to double, so 3 reads as 3.0. Any class other than REAL or INTEGER fails in
  // expect.
  if (type == Type::Integer) return static_cast<double>(sqlite3_column_int64(stmt_, column));
  TRY(expect(column, Type::Real));
  return sqlite3_column_double(stmt_, column);
}

std::expected<std::string, StorageError> Row::text(int column) const {
  TRY(expect(column, Type::Text));
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The byte count, not a terminator, sets the length, so text with embedded NUL bytes is copied
  // whole before the UTF-8 check.
  std::string value(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  if (!quor_core::utf8::is_valid(value))
    return std::unexpected(conversion_error(column, "invalid UTF-8 text"));
  return value;
}

std::expected<Blob, StorageError> Row::blob(int column) const {
  TRY(expect(column, Type::Blob));
  const auto* data = static_cast<const std::byte*>(sqlite3_column_blob(stmt_, column));
  return Blob(data, data + sqlite3_column_bytes(stmt_, column));
}

}  // namespace storage
