#pragma once

// The countries a project is tracked in, under the project's own store, in
// the order the user gave them.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "storage/connection.h"
#include "storage/error.h"

namespace storage::repos {

// Normalises the codes (the first invalid one fails the call before any
// write), drops repeats keeping first occurrences, replaces the stored list
// atomically and returns it. Codes are not checked against the store's
// market table here; callers do that.
std::expected<std::vector<std::string>, StorageError> replace_project_markets(
    Connection& conn, std::int64_t project_id, std::span<const std::string> countries);

// Empty both for a project without markets and for an unknown id.
std::expected<std::vector<std::string>, StorageError> list_project_markets(Connection& conn,
                                                                           std::int64_t project_id);

}  // namespace storage::repos
