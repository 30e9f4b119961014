/*
 * Loads the project and answers which App Store version a publish would go into. Google Play
 * projects return at once with no editable version and an empty suggestion. App Store projects
 * resolve the console account and its client, then list the app's iOS store versions. The
 * suggestion and the editable version are both taken from that one list. Every failure returns
 * early through TRY, and console errors are mapped to an ApiError.
 */
#include "engine/views/next_version.h"

#include <nlohmann/json.hpp>

#include "console-apple/reads.h"
#include "console-apple/versions.h"
#include "engine/base/console_errors.h"
#include "engine/core/db_reads.h"
#include "engine/workflows/console_accounts.h"
#include "quor-core/try.h"

namespace engine::views {

std::expected<NextVersion, ApiError> next_version(const Engine& engine, std::string_view project_id,
                                                  std::stop_token stop) {
  const auto project = TRY(load_project_arg(engine, project_id));
  if (project.store == quor_core::Store::Google) return NextVersion{std::nullopt, ""};
  const auto account = TRY(workflows::require_console_account(engine, project.console_account_id));
  const auto client = TRY(engine.console_clients().apple(account.keychain_ref));
  // A project with no store app id is not rejected here; it is queried with an empty id.
  const auto versions = console_apple::list_app_store_versions(
      *client, project.store_app_id.value_or(""), console_apple::AscPlatform::Ios, std::move(stop));
  if (!versions) return std::unexpected(map_apple_console_error(versions.error()));
  // The suggestion is computed from every listed version, and `editable` stays empty when no
  // listed version is editable.
  NextVersion next{std::nullopt, console_apple::suggest_next_version_string(*versions)};
  if (const auto* editable = console_apple::find_editable_store_version(*versions))
    next.editable = editable->version_string;
  return next;
}

}  // namespace engine::views
