#pragma once

// One result row of a statement, read by column index (from 0). Reading is
// strict: a missing column, a value of another storage class than the field
// expects, text that is not UTF-8 or an enumeration text outside its list
// fails with a Database error naming the column. NULL reads only into
// std::optional.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "quor-core/time.h"
#include "quor-core/try.h"
#include "storage/enum_column.h"
#include "storage/error.h"
#include "storage/values.h"

struct sqlite3_stmt;

namespace storage {

using Blob = std::vector<std::byte>;

class Row {
 public:
  explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

  // T is std::int64_t, std::uint8_t or std::uint32_t (an integer in the
  // type's range), bool (any non-zero integer is true), double (REAL or INTEGER), std::string,
  // Blob, quor_core::TimePoint (stored milliseconds), a ColumnEnum, or std::optional of one of
  // these.
  template <typename T>
  std::expected<T, StorageError> get(int column) const;

  // The Database error of a column value that cannot be converted, for
  // mappers with rules of their own ("conversion failed at column 3: ...").
  static StorageError conversion_error(int column, std::string detail);

 private:
  enum class Type { Integer, Real, Text, Blob, Null };

  template <typename T>
  struct IsOptional : std::false_type {};
  template <typename T>
  struct IsOptional<std::optional<T>> : std::true_type {};

  std::expected<Type, StorageError> type_of(int column) const;
  std::expected<void, StorageError> expect(int column, Type want) const;
  std::expected<std::int64_t, StorageError> integer(int column) const;
  std::expected<std::uint32_t, StorageError> unsigned_up_to(int column, std::uint32_t max) const;
  std::expected<double, StorageError> real(int column) const;
  std::expected<std::string, StorageError> text(int column) const;
  std::expected<Blob, StorageError> blob(int column) const;
  static std::string_view type_name(Type type);

  sqlite3_stmt* stmt_;
};

template <typename T>
std::expected<T, StorageError> Row::get(int column) const {
  if constexpr (IsOptional<T>::value) {
    const Type type = TRY(type_of(column));
    if (type == Type::Null) return T{};
    return get<typename T::value_type>(column);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return integer(column);
  } else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint32_t>) {
    return static_cast<T>(TRY(unsigned_up_to(column, std::numeric_limits<T>::max())));
  } else if constexpr (std::is_same_v<T, bool>) {
    return TRY(integer(column)) != 0;
  } else if constexpr (std::is_same_v<T, double>) {
    return real(column);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return text(column);
  } else if constexpr (std::is_same_v<T, Blob>) {
    return blob(column);
  } else if constexpr (std::is_same_v<T, quor_core::TimePoint>) {
    return time_from_millis(TRY(integer(column)));
  } else {
    static_assert(ColumnEnum<T>, "no column reading for this type");
    const std::string stored = TRY(text(column));
    if (auto value = EnumColumn<T>::parse(stored)) return *value;
    return std::unexpected(conversion_error(column, EnumColumn<T>::unknown(stored)));
  }
}

}  // namespace storage
