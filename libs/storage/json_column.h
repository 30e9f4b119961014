#pragma once

// JSON documents kept in TEXT columns are written compactly and read back as
// their stored text; the repositories never look inside them.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/try.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage {

// The compact text of `value`, or Json when it cannot be written (a string
// that is not UTF-8).
std::expected<std::string, StorageError> json_column_text(const nlohmann::json& value);
// The same for a document whose key order is part of its stored form.
std::expected<std::string, StorageError> ordered_json_column_text(
    const nlohmann::ordered_json& value);

// A Database conversion error naming `column` when `text` is not JSON.
std::expected<void, StorageError> check_json_column_text(int column, std::string_view text);

// The stored text of a JSON column; T is std::string, or
// std::optional<std::string> where NULL reads as nothing.
template <typename T = std::string>
std::expected<T, StorageError> read_json_column(const Row& row, int column) {
  T text = TRY(row.get<T>(column));
  if constexpr (std::is_same_v<T, std::string>) {
    TRY(check_json_column_text(column, text));
  } else if (text) {
    TRY(check_json_column_text(column, *text));
  }
  return text;
}

}  // namespace storage
