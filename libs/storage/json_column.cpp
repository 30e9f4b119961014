#include "storage/json_column.h"

#include <nlohmann/json.hpp>

namespace storage {

std::expected<std::string, StorageError> json_column_text(const nlohmann::json& value) {
  try {
    return value.dump();
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(StorageError::Json{e.what()});
  }
}

std::expected<void, StorageError> check_json_column_text(int column, std::string_view text) {
  if (nlohmann::json::accept(text)) return {};
  return std::unexpected(Row::conversion_error(column, "invalid JSON text"));
}

}  // namespace storage
