/*
 * Creates projects either from a store app reference or from a free-text app idea. Both paths
 * build a market list with the main country first, then write the project row and its markets
 * through insert_project_with_markets on one connection. Only after the row exists, and its id is
 * known, do they queue a manual job (SetupProject or Brainstorm) and emit a projects-changed
 * event. Input checks that need no database, such as the brief, the link and the folder id, all
 * run before any write.
 */
#include "engine/workflows/project_create.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/ai/ai_runner.h"
#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/base/market_list.h"
#include "engine/jobs/enqueue.h"
#include "engine/store/store_link.h"
#include "quor-core/markets.h"
#include "quor-core/text/utf8.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/settings.h"
#include "storage/transaction.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using storage::Connection;
using storage::StorageError;

// The brief trimmed; blank counts as none.
std::expected<std::optional<std::string>, ApiError> brief_arg(
    const std::optional<std::string>& brief) {
  // An absent brief and a brief that is blank after trimming both come out as no brief, so only a
  // non-blank brief reaches the length check.
  if (!brief) return std::nullopt;
  std::string_view trimmed = quor_core::utf8::trim_white_space(*brief);
  if (trimmed.empty()) return std::nullopt;
  // The limit is counted in UTF-8 characters, not bytes, on the trimmed text, so surrounding
  // whitespace never counts toward it.
  if (quor_core::utf8::count_chars(trimmed) > repos::kMaxBriefChars) {
    return std::unexpected(ApiError::invalid_input(
        fmt::format("the brief is limited to {} characters", repos::kMaxBriefChars)));
  }
  // Copied into an owned string because the trimmed view points into the caller's brief.
  return std::string(trimmed);
}

std::expected<void, StorageError> refuse_tracked(Connection& conn,
                                                 const repos::NewProject& project) {
  // A project without a store app id, such as a brainstorm project, has nothing to collide with,
  // so the lookup is skipped.
  if (!project.store_app_id) return {};
  // Runs on the connection that holds the caller's open transaction, so the lookup and the insert
  // that follows see the same state.
  auto existing = TRY(repos::find_project_by_store_app(conn, project.store, *project.store_app_id));
  if (existing)
    return std::unexpected(StorageError::Conflict{existing->name + " is already tracked"});
  return {};
}

constexpr std::string_view kBrainstormName = "New idea";

}  // namespace

std::string_view default_country() {
  return "us";
}

std::expected<std::vector<std::string>, ApiError> resolve_project_markets(
    const Engine& engine, quor_core::Store store,
    const std::optional<std::vector<std::string>>& markets, std::string_view main_country) {
  std::vector<std::string> listed;
  // An empty list is treated like no list, so passing [] gives the store's defaults, not a project
  // with only its main country.
  if (markets && !markets->empty()) {
    listed = TRY(parse_market_list(store, *markets));
  } else {
    listed = TRY(with_db(
        engine.db(), [&](Connection& conn) { return repos::read_default_markets(conn, store); }));
  }
  // The main country is always placed first, even when the listed codes lack it; copy_if then
  // drops its repeats. Example: main "gb", listed ["us","gb","de"] gives ["gb","us","de"].
  std::vector<std::string> resolved{std::string(main_country)};
  std::copy_if(listed.begin(), listed.end(), std::back_inserter(resolved),
               [&](const std::string& code) { return code != main_country; });
  return resolved;
}

std::expected<repos::Project, ApiError> insert_project_with_markets(
    const Engine& engine, const repos::NewProject& project,
    const std::vector<std::string>& markets) {
  auto now = engine.clock().now();
  return with_db(engine.db(), [&](Connection& conn) -> std::expected<repos::Project, StorageError> {
    // Every TRY below returns before commit on failure, so a conflict or a failed market write
    // leaves nothing committed.
    auto transaction = TRY(storage::Transaction::begin(conn));
    TRY(refuse_tracked(conn, project));
    auto inserted = TRY(repos::insert_project(conn, project, now));
    // The markets are keyed by the new row's id, so this must follow insert_project.
    TRY(repos::replace_project_markets(conn, inserted.id, markets));
    TRY(transaction.commit());
    return inserted;
  });
}

std::expected<std::int64_t, ApiError> insert_new_project(const Engine& engine,
                                                         const ProjectRequest& request) {
  std::optional<std::string> brief = TRY(brief_arg(request.brief));
  StoreLink link = TRY(parse_store_link(request.store, request.app_id_or_url));
  // A link country the store does not serve is dropped without an error.
  std::string main_country(default_country());
  // A link country counts only if find_market finds it among the markets of the requested store.
  if (link.country && quor_core::find_market(request.store, *link.country)) {
    main_country = *link.country;
  }
  auto markets = TRY(resolve_project_markets(engine, request.store, request.markets, main_country));
  std::optional<std::int64_t> folder = TRY(parse_optional_id_arg("folder", request.folder_id));
  auto kind = request.kind == api::AddKind::Mine ? repos::ProjectKind::Mine
                                                 : repos::ProjectKind::Competitor;
  // store_app_id must be set here, because refuse_tracked looks up an existing project by it.
  repos::NewProject project = repos::NewProject(request.store, kind, link.app_id, main_country)
                                  .with_store_app_id(link.app_id);
  project.brief = std::move(brief);
  project.folder_id = folder;
  auto inserted = TRY(insert_project_with_markets(engine, project, markets));
  return inserted.id;
}

std::expected<std::int64_t, ApiError> create_project(const Engine& engine,
                                                     const ProjectRequest& request) {
  std::int64_t id = TRY(insert_new_project(engine, request));
  // Queued only after the insert has committed, because the job needs the new project's id.
  TRY(jobs::enqueue_job(engine, jobs::task::SetupProject{id, /*brainstorm=*/true},
                        /*manual=*/true));
  emit_projects_changed(engine, {});
  return id;
}

std::expected<std::int64_t, ApiError> insert_brainstorm_project(
    const Engine& engine, quor_core::Store store, std::string_view brief,
    const std::optional<std::vector<std::string>>& markets) {
  std::string_view trimmed = quor_core::utf8::trim_white_space(brief);
  if (trimmed.empty())
    return std::unexpected(ApiError::invalid_input("describe the app idea first"));
  auto resolved = TRY(resolve_project_markets(engine, store, markets, default_country()));
  // No store app id is set, so refuse_tracked never blocks a brainstorm project and several "New
  // idea" projects can coexist.
  repos::NewProject project(store, repos::ProjectKind::Brainstorm, std::string(kBrainstormName),
                            std::string(default_country()));
  project.brief = std::string(trimmed);
  auto inserted = TRY(insert_project_with_markets(engine, project, resolved));
  return inserted.id;
}

std::expected<std::int64_t, ApiError> brainstorm_project(
    const Engine& engine, const AssetBundle& bundle, quor_core::Store store, std::string_view brief,
    const std::optional<std::vector<std::string>>& markets) {
  // Checked first so that no project row is written when the AI runner cannot be built.
  TRY(check_ai_configured(engine, bundle));
  std::int64_t id = TRY(insert_brainstorm_project(engine, store, brief, markets));
  TRY(jobs::enqueue_job(engine, jobs::task::Brainstorm{id}, /*manual=*/true));
  emit_projects_changed(engine, {});
  return id;
}

}  // namespace engine::workflows
