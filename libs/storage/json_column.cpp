/*
 * Writes JSON documents as compact column text and checks that stored text parses as JSON; both
 * writers share one template that turns nlohmann's exceptions into a Json error.
 */
#include "storage/json_column.h"

#include <nlohmann/json.hpp>

namespace storage {

namespace {

template <typename Json>
std::expected<std::string, StorageError> compact_text(const Json& value) {
  try {
    // dump() without an indent gives the compact form; it throws when a string in the document is
    // not valid UTF-8.
    return value.dump();
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(StorageError::Json{e.what()});
  }
}

}  // namespace

std::expected<std::string, StorageError> json_column_text(const nlohmann::json& value) {
  return compact_text(value);
}

std::expected<std::string, StorageError> ordered_json_column_text(
    const nlohmann::ordered_json& value) {
  return compact_text(value);
}

std::expected<void, StorageError> check_json_column_text(int column, std::string_view text) {
  if (nlohmann::json::accept(text)) return {};
  return std::unexpected(Row::conversion_error(column, "invalid JSON text"));
}

}  // namespace storage
