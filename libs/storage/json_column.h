#pragma once

// JSON documents kept in TEXT columns are written compactly; the
// repositories never look inside them.
#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "storage/error.h"

namespace storage {

// The compact text of `value`, or Json when it cannot be written (a string
// that is not UTF-8).
std::expected<std::string, StorageError> json_column_text(const nlohmann::json& value);

}  // namespace storage
