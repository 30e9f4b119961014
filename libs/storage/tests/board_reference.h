#pragma once

// The board's statements in their plain SQL form, as the read ran them
// before app_rank and the points index: ranks by json_each over the stored
// ids, the history sorted by the database. The fast read is checked (and
// timed) against them.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "storage/connection.h"
#include "storage/repos/board.h"
#include "storage/repos/board_statements.h"

namespace storage::testing {

const repos::BoardStatements& reference_board_statements();

// The rank-history export's statement in that form, for map_history_row:
// ?1 project id, ?2 first day, ?3 last day.
const std::string& reference_history_rows_sql();

// The whole rank history read keyword by keyword, as the export reads it.
std::expected<std::vector<repos::HistoryRow>, StorageError> history_by_keyword(
    Connection& conn, std::int64_t project_id, Day first, Day last);

}  // namespace storage::testing
