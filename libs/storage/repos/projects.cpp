/*
 * Reads and writes rows of the projects table. The project reads share kSelectProjects, whose
 * column order map_project_row decodes by index. insert_project and update_project_row validate
 * their inputs before writing and return the project re-read from the table; update merges a patch
 * onto the stored row. move_project renumbers a folder's positions inside one atomic run. Folder
 * grouping uses SQL "IS", so a NULL folder_id groups the projects outside any folder together.
 */
#include "storage/repos/projects.h"

#include <algorithm>

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/sql.h"
#include "storage/sql_text.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

// The column order here is the index order map_project_row reads, 0 for id up to 18 for
// updated_at; adding or moving a column means changing both.
constexpr std::string_view kSelectProjects =
    "SELECT id, store, store_app_id, kind, name, developer, icon_url, store_url, genre, brief, "
    "tagline, main_country, auto_check, console_account_id, folder_id, position, "
    "last_checked_at, created_at, updated_at FROM projects";

// The checks a project's values pass before any write.
std::expected<void, StorageError> check_brief(const std::optional<std::string>& brief) {
  // An absent brief has nothing to measure and passes; a present one is limited to kMaxBriefChars
  // characters.
  if (!brief) return {};
  return check_max_chars("brief", *brief, kMaxBriefChars);
}

std::expected<void, StorageError> check_store_app_id(const NewProject& project) {
  // A Brainstorm project must have no store app id and every other kind must have one.
  // update_project_row never changes kind or store_app_id, so only insert runs this check.
  const bool brainstorm = project.kind == ProjectKind::Brainstorm;
  if (brainstorm && project.store_app_id) {
    return std::unexpected(StorageError::invalid("brainstorm projects have no store app id"));
  }
  if (!brainstorm && !project.store_app_id) {
    return std::unexpected(StorageError::invalid("app projects need a store app id"));
  }
  return {};
}

template <typename T>
std::optional<T> merged(const NullableEdit<T>& edit, const std::optional<T>& stored) {
  // An engaged outer optional wins even when its inner value is empty, and that writes NULL. For
  // example, an edit holding std::nullopt over a stored "Acme" gives std::nullopt, while a
  // disengaged edit gives "Acme" back.
  return edit ? *edit : stored;
}

// The order of a folder's other projects with `project` inserted before
// `before`, or last when `before` is not among them.
std::vector<std::int64_t> order_with_project(std::vector<std::int64_t> others, std::int64_t project,
                                             std::optional<std::int64_t> before) {
  // With no `before`, or when find reaches the end, the project goes last. Example: others [5, 7,
  // 9] and project 3 with before 7 give [5, 3, 7, 9]; before 42 gives [5, 7, 9, 3].
  auto at = before ? std::find(others.begin(), others.end(), *before) : others.end();
  others.insert(at, project);
  return others;
}

}  // namespace

std::expected<Project, StorageError> map_project_row(const Row& row) {
  Project p;
  // Each get goes through TRY, so the first column that fails to decode ends the mapping with its
  // error.
  p.id = TRY(row.get<std::int64_t>(0));
  p.store = TRY(row.get<quor_core::Store>(1));
  p.store_app_id = TRY(row.get<std::optional<std::string>>(2));
  p.kind = TRY(row.get<ProjectKind>(3));
  p.name = TRY(row.get<std::string>(4));
  p.developer = TRY(row.get<std::optional<std::string>>(5));
  p.icon_url = TRY(row.get<std::optional<std::string>>(6));
  p.store_url = TRY(row.get<std::optional<std::string>>(7));
  p.genre = TRY(row.get<std::optional<std::string>>(8));
  p.brief = TRY(row.get<std::optional<std::string>>(9));
  p.tagline = TRY(row.get<std::optional<std::string>>(10));
  p.main_country = TRY(row.get<std::string>(11));
  p.auto_check = TRY(row.get<quor_core::CheckSchedule>(12));
  p.console_account_id = TRY(row.get<std::optional<std::int64_t>>(13));
  p.folder_id = TRY(row.get<std::optional<std::int64_t>>(14));
  p.position = TRY(row.get<std::int64_t>(15));
  p.last_checked_at = TRY(row.get<std::optional<quor_core::TimePoint>>(16));
  p.created_at = TRY(row.get<quor_core::TimePoint>(17));
  p.updated_at = TRY(row.get<quor_core::TimePoint>(18));
  return p;
}

std::expected<Project, StorageError> get_project(Connection& conn, std::int64_t id) {
  // Read for every progress note of a job of the project.
  static const std::string sql = sql_text(kSelectProjects, "WHERE id = ?1");
  // The statement text is built once into a function-local static and prepared through the
  // connection's statement cache.
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  // query_one yields an empty optional when no row matches, and found_or_not_found turns that into
  // a NotFound error naming the project id.
  return found_or_not_found(TRY(stmt.query_one(map_project_row, id)), "project", id);
}

std::expected<std::vector<Project>, StorageError> list_projects(Connection& conn) {
  // "folder_id IS NOT NULL" is 0 for rows without a folder and 1 for the rest, which is what puts
  // the unfoldered group first.
  static const std::string sql =
      sql_text(kSelectProjects, "ORDER BY folder_id IS NOT NULL, folder_id, position, id");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_all(map_project_row);
}

std::expected<std::optional<Project>, StorageError> find_project_by_store_app(
    Connection& conn, quor_core::Store store, std::string_view store_app_id) {
  // No match gives an empty optional here, not an error; the statement text is built on every call
  // rather than kept in a static.
  return sql_of(conn).query_one(sql_text(kSelectProjects, "WHERE store = ?1 AND store_app_id = ?2"),
                                map_project_row, store, store_app_id);
}

std::expected<Project, StorageError> insert_project(Connection& conn, const NewProject& project,
                                                    quor_core::TimePoint now) {
  // All four checks run before the INSERT, so invalid input writes nothing. The name and country
  // stored are the values these checks return, not the raw inputs.
  const std::string name = TRY(required_text("project name", project.name));
  const std::string country = TRY(normalize_country(project.main_country));
  TRY(check_brief(project.brief));
  TRY(check_store_app_id(project));
  // The position is the next one of the same folder; "IS" also matches the
  // projects without a folder with each other.
  TRY(sql_of(conn).execute(
      "INSERT INTO projects (store, store_app_id, kind, name, developer, icon_url, store_url, "
      "genre, brief, tagline, main_country, console_account_id, folder_id, position, created_at, "
      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
      "(SELECT COALESCE(MAX(position), -1) + 1 FROM projects WHERE folder_id IS ?13), ?14, ?14)",
      project.store, project.store_app_id, project.kind, name, project.developer, project.icon_url,
      project.store_url, project.genre, project.brief, project.tagline, country,
      project.console_account_id, project.folder_id, now));
  // Reading the row back returns what the INSERT left to the database. auto_check and
  // last_checked_at come from their column defaults. The position is computed: an empty folder
  // gives COALESCE(NULL, -1) + 1 = 0, and a folder at positions 0 to 4 gives 5.
  return get_project(conn, conn.last_insert_rowid());
}

std::expected<Project, StorageError> update_project_row(Connection& conn, std::int64_t id,
                                                        const ProjectPatch& patch,
                                                        quor_core::TimePoint now) {
  // Reading the stored row first turns an unknown id into a NotFound error before any validation,
  // and it supplies every value the patch leaves out.
  const Project stored = TRY(get_project(conn, id));
  const std::string name =
      patch.name ? TRY(required_text("project name", *patch.name)) : stored.name;
  const std::string country =
      patch.main_country ? TRY(normalize_country(*patch.main_country)) : stored.main_country;
  const auto brief = merged(patch.brief, stored.brief);
  // The brief is checked after merging, so a kept stored brief is checked too, and a brief cleared
  // to NULL passes.
  TRY(check_brief(brief));
  // store, kind, store_app_id, folder_id and position are not in the SET list; the folder and the
  // order change only through move_project.
  TRY(sql_of(conn).execute(
      "UPDATE projects SET name = ?2, developer = ?3, icon_url = ?4, store_url = ?5, genre = ?6, "
      "brief = ?7, tagline = ?8, main_country = ?9, auto_check = ?10, console_account_id = ?11, "
      "updated_at = ?12 WHERE id = ?1",
      id, name, merged(patch.developer, stored.developer), merged(patch.icon_url, stored.icon_url),
      merged(patch.store_url, stored.store_url), merged(patch.genre, stored.genre), brief,
      merged(patch.tagline, stored.tagline), country, patch.auto_check.value_or(stored.auto_check),
      merged(patch.console_account_id, stored.console_account_id), now));
  // Re-reading returns the row as stored, including the new updated_at.
  return get_project(conn, id);
}

std::expected<void, StorageError> set_project_last_checked(Connection& conn, std::int64_t id,
                                                           quor_core::TimePoint time) {
  // changed_or_not_found turns an UPDATE that changed no row, meaning an unknown id, into
  // NotFound.
  return changed_or_not_found(
      TRY(sql_of(conn).execute("UPDATE projects SET last_checked_at = ?2 WHERE id = ?1", id, time)),
      "project", id);
}

std::expected<void, StorageError> move_project(Connection& conn, std::int64_t id,
                                               std::optional<std::int64_t> folder,
                                               std::optional<std::int64_t> before,
                                               quor_core::TimePoint now) {
  // This existence check runs outside the atomic run and only serves to report NotFound; its value
  // is discarded.
  TRY(get_project(conn, id));
  return run_atomic(conn, [&]() -> std::expected<void, StorageError> {
    // This reads the target folder's other members in their current order. Because the project
    // itself is excluded, a move within the same folder reorders it instead of listing it twice.
    auto others = TRY(sql_of(conn).query_all(
        "SELECT id FROM projects WHERE folder_id IS ?1 AND id <> ?2 ORDER BY position, id",
        [](const Row& row) { return row.get<std::int64_t>(0); }, folder, id));
    TRY(sql_of(conn).execute("UPDATE projects SET folder_id = ?2, updated_at = ?3 WHERE id = ?1",
                             id, folder, now));
    // Every member of the target folder is renumbered from 0 in the new order, so [5, 3, 7, 9]
    // gets positions 0, 1, 2, 3. The folder the project left keeps its old numbers, which still
    // sort in the same order.
    std::int64_t position = 0;
    for (std::int64_t member : order_with_project(std::move(others), id, before)) {
      TRY(sql_of(conn).execute("UPDATE projects SET position = ?2 WHERE id = ?1", member,
                               position++));
    }
    return {};
  });
}

std::expected<void, StorageError> delete_project(Connection& conn, std::int64_t id) {
  // This uses the same NotFound mapping as set_project_last_checked: zero deleted rows means no
  // such id.
  return changed_or_not_found(TRY(sql_of(conn).execute("DELETE FROM projects WHERE id = ?1", id)),
                              "project", id);
}

}  // namespace storage::repos
