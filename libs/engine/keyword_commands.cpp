/*
 * Keyword commands built from separate locked calls. Each parses the id and looks up the owning
 * project; a lookup failure, such as an unknown keyword, returns before anything is written. The
 * lock is released between the lookup and the change.
 */
#include "engine/keyword_commands.h"

#include "engine/args.h"
#include "engine/db_call.h"
#include "storage/repos/keywords.h"

namespace engine {

namespace repos = storage::repos;

std::expected<std::int64_t, ApiError> find_keyword_project(const Engine& engine,
                                                           std::int64_t keyword_id) {
  // Reads the whole keyword row only for its project id.
  auto keyword = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::get_keyword(conn, keyword_id);
  }));
  return keyword.project_id;
}

std::expected<std::int64_t, ApiError> set_keyword_hidden(const Engine& engine,
                                                         std::string_view keyword_id, bool hidden) {
  std::int64_t id = TRY(parse_id_arg("keyword", keyword_id));
  std::int64_t project_id = TRY(find_keyword_project(engine, id));
  // The clock's time is passed to the repository as the change time.
  auto now = engine.clock().now();
  TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::set_keyword_hidden(conn, id, hidden, now);
  }));
  return project_id;
}

std::expected<std::int64_t, ApiError> remove_keyword_locked(const Engine& engine,
                                                            std::string_view keyword_id) {
  std::int64_t id = TRY(parse_id_arg("keyword", keyword_id));
  std::int64_t project_id = TRY(find_keyword_project(engine, id));
  // The project id was taken before the delete, since the row is gone afterwards.
  TRY(with_db(engine.db(),
              [&](storage::Connection& conn) { return repos::delete_keyword(conn, id); }));
  return project_id;
}

}  // namespace engine
