#include "storage/app_rank.h"

#include <sqlite3.h>

namespace storage {
namespace {

// JSON's white space.
std::size_t skip_space(std::string_view text, std::size_t at) {
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
    ++at;
  }
  return at;
}

std::string_view text_of(sqlite3_value* value) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {bytes, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// The json_each form, for every value the scan does not read. CAST gives
// the bound id the TEXT affinity of the projects column it comes from, so
// numbers in the array compare as the column would compare them.
void rank_by_json_each(sqlite3_context* context, sqlite3_value* ids, sqlite3_value* app_id) {
  static constexpr char kSql[] =
      "SELECT CAST(j.key AS INTEGER) + 1 FROM json_each(?1) j WHERE j.value = CAST(?2 AS TEXT) "
      "LIMIT 1";
  sqlite3* db = sqlite3_context_db_handle(context);
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, kSql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_value(stmt, 1, ids);
    sqlite3_bind_value(stmt, 2, app_id);
    rc = sqlite3_step(stmt);
  }
  if (rc == SQLITE_ROW) {
    sqlite3_result_value(context, sqlite3_column_value(stmt, 0));
  } else if (rc == SQLITE_DONE) {
    sqlite3_result_null(context);
  } else {
    sqlite3_result_error(context, sqlite3_errmsg(db), -1);
    sqlite3_result_error_code(context, rc);
  }
  sqlite3_finalize(stmt);
}

void app_rank(sqlite3_context* context, int, sqlite3_value** args) {
  // A NULL or BLOB app id never equals a JSON value, and NULL ids (a term
  // without a page, through the board's outer joins) have no values at all:
  // neither needs the json_each statement, which is prepared on every call.
  if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL ||
      sqlite3_value_type(args[1]) == SQLITE_BLOB) {
    sqlite3_result_null(context);
    return;
  }
  if (sqlite3_value_type(args[0]) == SQLITE_TEXT) {
    const std::string_view ids = text_of(args[0]);
    const std::string_view app_id = text_of(args[1]);
    if (const auto position = plain_id_position(ids, app_id)) {
      if (*position == 0) {
        sqlite3_result_null(context);
      } else {
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(*position));
      }
      return;
    }
  }
  rank_by_json_each(context, args[0], args[1]);
}

}  // namespace

std::optional<std::size_t> plain_id_position(std::string_view ids, std::string_view app_id) {
  std::size_t at = skip_space(ids, 0);
  if (at == ids.size() || ids[at] != '[') return std::nullopt;
  at = skip_space(ids, at + 1);
  std::size_t found = 0;
  if (at < ids.size() && ids[at] == ']') {
    if (skip_space(ids, at + 1) != ids.size()) return std::nullopt;
    return found;
  }
  for (std::size_t position = 1;; ++position) {
    if (at == ids.size() || ids[at] != '"') return std::nullopt;
    const std::size_t start = at + 1;
    std::size_t end = start;
    while (end < ids.size() && ids[end] != '"') {
      const auto c = static_cast<unsigned char>(ids[end]);
      if (c == '\\' || c < 0x20) return std::nullopt;
      ++end;
    }
    if (end == ids.size()) return std::nullopt;
    if (found == 0 && ids.substr(start, end - start) == app_id) found = position;
    at = skip_space(ids, end + 1);
    if (at == ids.size()) return std::nullopt;
    if (ids[at] == ']') break;
    if (ids[at] != ',') return std::nullopt;
    at = skip_space(ids, at + 1);
  }
  if (skip_space(ids, at + 1) != ids.size()) return std::nullopt;
  return found;
}

int register_app_rank(sqlite3* db) {
  return sqlite3_create_function_v2(db, "app_rank", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                    &app_rank, nullptr, nullptr, nullptr);
}

}  // namespace storage
