/*
 * Lists the apps that one store's connected console accounts reach, marks each one tracked when a
 * project of that store already has its app id, and writes the list as JSON. list_console_apps
 * first collects the tracked ids from the projects, then walks the store's accounts and hands each
 * one to the Apple or Google appender, and both push onto one shared vector. add_all_job reuses
 * that listing, drops the tracked apps and creates a project for each app left, reporting progress
 * as it goes. next_version reads a project's App Store versions to find the editable one and a
 * suggested next version string.
 */
#include "engine/workflows/console_apps.h"

#include <algorithm>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "console-apple/reads.h"
#include "console-apple/versions.h"
#include "console-google/edits.h"
#include "engine/base/args.h"
#include "engine/base/console_errors.h"
#include "engine/base/db_call.h"
#include "engine/core/db_reads.h"
#include "engine/core/engine.h"
#include "engine/jobs/job_ctx.h"
#include "engine/workflows/console_accounts.h"
#include "engine/workflows/project_create.h"
#include "quor-core/log.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/projects.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using quor_core::Store;

constexpr std::string_view kConsoleLog = "engine::workflows::console";

// Any one of these three App Store states counts as live; a missing state (nullopt) compares
// unequal to each of them and is not live.
bool is_live_state(const std::optional<std::string>& state) {
  return state == "READY_FOR_DISTRIBUTION" || state == "READY_FOR_SALE" ||
         state == "REPLACED_WITH_NEW_INFO";
}

// A failing read counts as released: the app is then offered as live
// rather than hidden.
bool app_released(const console_apple::AscClient& client, const std::string& app_id,
                  std::stop_token stop) {
  const auto infos = console_apple::list_app_infos(client, app_id, std::move(stop));
  if (!infos) {
    quor_core::log::info(kConsoleLog, "app info lookup failed",
                         {{"error", infos.error().message()}, {"app", app_id}});
    return true;
  }
  // Released when at least one app info is live; an app with no app infos at all reads as not
  // released.
  return std::ranges::any_of(
      *infos, [](const console_apple::AppInfo& info) { return is_live_state(info.state); });
}

std::expected<void, ApiError> append_apple_apps(const Engine& engine,
                                                const repos::ConsoleAccountRow& account,
                                                const std::set<std::string>& tracked,
                                                std::stop_token stop,
                                                std::vector<ConsoleApp>& apps) {
  // A client that cannot be had returns its error through TRY, which ends this account and, in the
  // caller, the whole listing.
  const auto client = TRY(engine.console_clients().apple(account.keychain_ref));
  const auto listed = console_apple::list_asc_apps(*client, stop);
  // A failed app list is mapped to an ApiError and returned, so none of this account's apps are
  // appended.
  if (!listed) return std::unexpected(map_apple_console_error(listed.error()));
  for (const console_apple::AscApp& app : *listed) {
    // Each app costs one more console read for its released flag, and these reads are made one app
    // after another. account_id is the account's numeric id written in decimal.
    apps.push_back({.account_id = std::to_string(account.id),
                    .store = Store::Apple,
                    .id = app.id,
                    .name = app.name,
                    .bundle_id = app.bundle_id,
                    .released = app_released(*client, app.id, stop),
                    .tracked = tracked.contains(app.id)});
  }
  return {};
}

std::expected<void, ApiError> append_google_apps(const Engine& engine,
                                                 const repos::ConsoleAccountRow& account,
                                                 const std::set<std::string>& tracked,
                                                 std::stop_token stop,
                                                 std::vector<ConsoleApp>& apps) {
  const auto google = TRY(engine.console_clients().google(account.keychain_ref));
  for (const std::string& package : google.package_names) {
    const auto summary = console_google::read_play_listing(*google.client, package, stop);
    // A package whose listing cannot be read is skipped, and the loop goes on with the next
    // package.
    if (!summary) continue;
    // The name falls back to the package when the listing has no title. Every listed package is
    // marked released without asking the console.
    apps.push_back({.account_id = std::to_string(account.id),
                    .store = Store::Google,
                    .id = summary->package,
                    .name = summary->title.value_or(summary->package),
                    .bundle_id = summary->package,
                    .released = true,
                    .tracked = tracked.contains(summary->package)});
  }
  return {};
}

}  // namespace

std::expected<std::vector<ConsoleApp>, ApiError> list_console_apps(const Engine& engine,
                                                                   Store store,
                                                                   std::stop_token stop) {
  // Tracked ids come only from projects of the requested store, so an id tracked under the other
  // store does not mark an app here.
  const auto projects = TRY(with_db(engine.db(), &repos::list_projects));
  std::set<std::string> tracked;
  for (const repos::Project& project : projects) {
    // Projects without a store_app_id cannot match any app and are skipped.
    if (project.store == store && project.store_app_id) tracked.insert(*project.store_app_id);
  }
  const auto accounts = TRY(with_db(engine.db(), [store](storage::Connection& conn) {
    return repos::list_console_accounts(conn, store);
  }));
  std::vector<ConsoleApp> apps;
  // The first account that fails returns its error, and the apps already gathered from earlier
  // accounts are dropped with the vector.
  for (const repos::ConsoleAccountRow& account : accounts) {
    // Any store other than Apple takes the Google path.
    if (store == Store::Apple) {
      TRY(append_apple_apps(engine, account, tracked, stop, apps));
    } else {
      TRY(append_google_apps(engine, account, tracked, stop, apps));
    }
  }
  return apps;
}

nlohmann::ordered_json console_apps_to_value(const std::vector<ConsoleApp>& apps) {
  // An empty app list still yields an empty JSON array rather than null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ConsoleApp& app : apps) {
    nlohmann::ordered_json row;
    row["accountId"] = app.account_id;
    row["store"] = quor_core::to_text(app.store);
    row["id"] = app.id;
    row["name"] = app.name;
    row["bundleId"] = app.bundle_id;
    // iconUrl is always written as null. ordered_json keeps insertion order, so these lines also
    // fix the key order of each row.
    row["iconUrl"] = nullptr;
    row["released"] = app.released;
    row["tracked"] = app.tracked;
    list.push_back(std::move(row));
  }
  return list;
}

std::expected<void, ApiError> add_all_job(const jobs::JobCtx& ctx, Store store) {
  const Engine& engine = ctx.engine();
  auto apps = TRY(list_console_apps(engine, store, ctx.stop_token()));
  // Tracked apps are removed before counting, so total and the progress steps cover only the apps
  // to be added.
  std::erase_if(apps, [](const ConsoleApp& app) { return app.tracked; });
  // The size is clamped to the uint32 maximum so the cast cannot wrap; any apps past that limit
  // are not processed.
  const auto total = static_cast<std::uint32_t>(
      std::min<std::size_t>(apps.size(), std::numeric_limits<std::uint32_t>::max()));
  for (std::uint32_t i = 0; i < total; ++i) {
    const ConsoleApp& app = apps[i];
    // Progress is reported before each create, as step i of total and labelled with the app's
    // name.
    TRY(ctx.report_progress(i, total, app.name));
    const auto created = create_project(
        engine, {.store = store, .app_id_or_url = app.id, .kind = api::AddKind::Mine});
    // A conflict means a project for this app already exists, for example one added after the
    // listing, and it is skipped. Any other error stops the job at this app.
    if (!created && !created.error().is(ErrorCode::Conflict)) {
      return std::unexpected(created.error());
    }
  }
  // The final step reports total of total with no label; with nothing to add this is 0 of 0.
  return ctx.report_progress(total, total, std::nullopt);
}

std::expected<NextVersion, ApiError> next_version(const Engine& engine, std::string_view project_id,
                                                  std::stop_token stop) {
  const auto project = TRY(load_project_arg(engine, project_id));
  // Google Play projects return at once, without loading an account or a client.
  if (project.store == Store::Google) return NextVersion{std::nullopt, ""};
  const auto account = TRY(require_console_account(engine, project.console_account_id));
  const auto client = TRY(engine.console_clients().apple(account.keychain_ref));
  const auto versions = console_apple::list_app_store_versions(
      *client, project.store_app_id.value_or(""), console_apple::AscPlatform::Ios, std::move(stop));
  if (!versions) return std::unexpected(map_apple_console_error(versions.error()));
  // The suggestion is derived from every version read. editable stays empty unless
  // find_editable_store_version finds one.
  NextVersion next{std::nullopt, console_apple::suggest_next_version_string(*versions)};
  if (const auto* editable = console_apple::find_editable_store_version(*versions))
    next.editable = editable->version_string;
  return next;
}

nlohmann::ordered_json to_value(const NextVersion& next) {
  nlohmann::ordered_json value;
  // An absent editable version is written as JSON null, so the key is always present.
  value["editable"] =
      next.editable ? nlohmann::ordered_json(*next.editable) : nlohmann::ordered_json(nullptr);
  value["suggested"] = next.suggested;
  return value;
}

}  // namespace engine::workflows
