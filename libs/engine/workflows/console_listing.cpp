#include "engine/workflows/console_listing.h"

#include "engine/base/db_call.h"

namespace engine::workflows {

namespace repos = storage::repos;
using storage::Connection;

std::shared_ptr<const ConsoleListingReader> console_listing_reader(const Engine&) {
  return nullptr;
}

std::expected<void, ApiError> link_console_account(const Engine& engine,
                                                   const repos::Project& project,
                                                   const ConsoleListingReader& console) {
  if (project.kind != repos::ProjectKind::Mine || !project.store_app_id ||
      project.console_account_id) {
    return {};
  }
  auto accounts = TRY(with_db(engine.db(), [&](Connection& conn) {
    return repos::list_console_accounts(conn, project.store);
  }));
  for (const repos::ConsoleAccountRow& account : accounts) {
    const bool reaches = TRY(console.reaches_app(account, project));
    if (!reaches) continue;
    repos::ProjectPatch patch;
    patch.console_account_id.emplace(account.id);
    TRY(with_db(engine.db(), [&](Connection& conn) {
      return repos::update_project_row(conn, project.id, patch, engine.clock().now());
    }));
    return {};
  }
  return {};
}

}  // namespace engine::workflows
