/*
 * Builds the list of apps that one store's connected console accounts can see, each marked with
 * whether a project already tracks it and whether it counts as released. list_console_apps first
 * reads the projects and the store's accounts from the database. It then walks the accounts one at
 * a time and appends through the Apple or Google helper. The first account whose client or app
 * list fails stops the walk, and the whole call returns that error. Each Apple app costs one extra
 * app-info request to judge release; each Google package comes from the stored secret and costs
 * one listing read.
 */
#include "engine/core/console_apps.h"

#include <algorithm>
#include <set>

#include "console-apple/reads.h"
#include "console-google/edits.h"
#include "engine/base/console_errors.h"
#include "engine/base/db_call.h"
#include "engine/core/engine.h"
#include "quor-core/log.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/projects.h"

namespace engine {
namespace {

namespace repos = storage::repos;
using quor_core::Store;

constexpr std::string_view kConsoleLog = "engine::workflows::console";

// An app counts as live when any of its app infos is in one of these three states; an absent state
// never matches.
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
    // The error is logged and not passed on, so the other apps of the account are still listed.
    return true;
  }
  return std::ranges::any_of(
      *infos, [](const console_apple::AppInfo& info) { return is_live_state(info.state); });
}

std::expected<void, ApiError> append_apple_apps(const Engine& engine,
                                                const repos::ConsoleAccountRow& account,
                                                const std::set<std::string>& tracked,
                                                std::stop_token stop,
                                                std::vector<ConsoleApp>& apps) {
  // The client comes from the engine's cache, keyed by the account's keychain reference; a client
  // error returns at once.
  const auto client = TRY(engine.console_clients().apple(account.keychain_ref));
  const auto listed = console_apple::list_asc_apps(*client, stop);
  // This error also drops every app already appended for earlier accounts, because the caller
  // returns it in place of the list.
  if (!listed) return std::unexpected(map_apple_console_error(listed.error()));
  for (const console_apple::AscApp& app : *listed) {
    // account_id is the account's numeric row id as text; id is the App Store app id, the value
    // compared with the projects' store_app_id.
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
  // google() reads the secret on each call, so package_names is what is stored now.
  const auto google = TRY(engine.console_clients().google(account.keychain_ref));
  for (const std::string& package : google.package_names) {
    const auto summary = console_google::read_play_listing(*google.client, package, stop);
    // Unlike the Apple path, a failed listing read skips the package without a log line.
    if (!summary) continue;
    // The package name serves as id and bundle_id, and as name when the listing has no title;
    // every package that is read is marked released.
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
  // Only projects of the requested store that have a store app id feed the tracked set; with none,
  // no app is marked tracked.
  const auto projects = TRY(with_db(engine.db(), &repos::list_projects));
  std::set<std::string> tracked;
  for (const repos::Project& project : projects) {
    if (project.store == store && project.store_app_id) tracked.insert(*project.store_app_id);
  }
  const auto accounts = TRY(with_db(engine.db(), [store](storage::Connection& conn) {
    return repos::list_console_accounts(conn, store);
  }));
  std::vector<ConsoleApp> apps;
  // The same stop token goes to every console read, one account after another on the caller's
  // thread.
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

}  // namespace engine
