#pragma once

// The SQL function app_rank(result_ids, app_id): the 1-based position of the
// first element of a stored result-id array equal to the app id, or NULL.
// It gives exactly what
//   (SELECT CAST(j.key AS INTEGER) + 1 FROM json_each(result_ids) j
//    WHERE j.value = app_id LIMIT 1)
// gives for an app id column of TEXT affinity, without json_each's cost on
// the common form: an array of plain strings (no escapes) is scanned in
// place; any other value (numbers, escapes, objects, malformed text) is
// handed to that json_each statement, so its results and errors stay the
// same.
#include <cstddef>
#include <optional>
#include <string_view>

struct sqlite3;

namespace storage {

// The scan of the common form: the position (from 1) of `app_id`, 0 when it
// is absent, or nothing when `ids` is not an array of plain strings.
std::optional<std::size_t> plain_id_position(std::string_view ids, std::string_view app_id);

// Registers app_rank on the connection (deterministic, UTF-8).
int register_app_rank(sqlite3* db);

}  // namespace storage
