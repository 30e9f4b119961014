/*
 * Implements the console-backed listing reader and the account linking used by project set-up.
 * ClientListingReader keeps a reference to the engine and, for a given account, asks the console
 * clients whether that account reaches an app. It also reads the app's listings, either from App
 * Store Connect versions and app infos or from a temporary Google Play edit. A failed listing read
 * is logged and turned into an empty list by or_public, while a client that cannot be had still
 * fails. link_console_account walks the store's accounts through any reader and saves on the
 * project the first account that reaches the app.
 */
#include "engine/workflows/console_listing.h"

#include <algorithm>

#include "console-apple/reads.h"
#include "console-apple/versions.h"
#include "console-google/edits.h"
#include "engine/base/console_errors.h"
#include "engine/base/db_call.h"
#include "quor-core/log.h"

namespace engine::workflows {

namespace repos = storage::repos;
using storage::Connection;

namespace {

constexpr std::string_view kListingLog = "engine::workflows::console";

// The version whose texts are current: the editable one, else the highest
// (the later of equal ones); none when the app has no version.
const console_apple::AppStoreVersion* listing_version(
    std::span<const console_apple::AppStoreVersion> versions) {
  // An editable version wins outright, even over a higher version string.
  if (const auto* editable = console_apple::find_editable_store_version(versions)) return editable;
  const console_apple::AppStoreVersion* highest = nullptr;
  for (const auto& version : versions) {
    if (!highest || console_apple::compare_version_strings(version.version_string,
                                                           highest->version_string) >= 0)
      highest = &version;
  }
  return highest;
}

std::expected<std::vector<quor_core::Listing>, console_apple::AppleConsoleError>
read_app_store_listings(const console_apple::AscClient& client, const std::string& app_id) {
  // Passes std::nullopt where next_version passes the iOS platform. Any failing console read
  // returns its AppleConsoleError through TRY.
  const auto versions = TRY(console_apple::list_app_store_versions(client, app_id, std::nullopt));
  const auto infos = TRY(console_apple::list_app_infos(client, app_id));
  // Prefers the editable app info, else the first one. With no app infos, no info localizations
  // are read.
  const console_apple::AppInfo* info = console_apple::find_editable_app_info(infos);
  if (!info && !infos.empty()) info = &infos.front();
  std::vector<console_apple::AppInfoLocalization> info_localizations;
  if (info) info_localizations = TRY(console_apple::list_app_info_localizations(client, info->id));
  std::vector<console_apple::VersionLocalization> version_localizations;
  // Version localizations come from listing_version's choice; an app with no versions contributes
  // none.
  if (const auto* version = listing_version(versions))
    version_localizations = TRY(console_apple::list_version_localizations(client, version->id));
  // Either localization list may be empty here, and both are handed to merge_listing_locales to
  // build the result.
  return console_apple::merge_listing_locales(info_localizations, version_localizations);
}

std::expected<std::vector<quor_core::Listing>, console_google::GoogleConsoleError>
read_play_listings(const console_google::PlayClient& client, const std::string& package) {
  // If the edit cannot be opened, its error returns before there is anything to delete.
  const auto edit = TRY(console_google::insert_play_edit(client, package));
  const auto listed = console_google::list_play_edit_listings(client, edit);
  // The edit is deleted before the list result is looked at, so it is removed on both success and
  // failure of the read.
  console_google::delete_play_edit(client, edit);
  if (!listed) return std::unexpected(listed.error());
  std::vector<quor_core::Listing> listings;
  for (const console_google::PlayListing& play : *listed) {
    // Maps each Play listing to a Listing: language becomes the locale and full_description
    // becomes the description.
    listings.push_back({.locale = play.language,
                        .title = play.title,
                        .short_description = play.short_description,
                        .description = play.full_description});
  }
  return listings;
}

// A failed read is no listing: the set-up then reads the public store.
std::vector<quor_core::Listing> or_public(auto read, const auto& map_error) {
  if (read) return *std::move(read);
  // The console error is mapped to an ApiError only for its log message. The caller gets success
  // with no listings.
  quor_core::log::info(kListingLog, "console listing read failed; using public listing",
                       {{"error", map_error(read.error()).message}});
  return {};
}

class ClientListingReader final : public ConsoleListingReader {
 public:
  explicit ClientListingReader(const Engine& engine) : engine_(engine) {}

  std::expected<bool, ApiError> reaches_app(const repos::ConsoleAccountRow& account,
                                            const repos::Project& project) const override {
    // Requires a project that has a store_app_id; link_console_account calls this only after
    // checking that it does.
    const std::string& app_id = *project.store_app_id;
    if (account.store == quor_core::Store::Google) {
      const auto google = TRY(engine_.console_clients().google(account.keychain_ref));
      // For Google the answer comes from the stored package names, compared exactly, with no
      // console call.
      return std::ranges::find(google.package_names, app_id) != google.package_names.end();
    }
    const auto client = TRY(engine_.console_clients().apple(account.keychain_ref));
    // This Apple app list is read without a stop token.
    const auto apps = console_apple::list_asc_apps(*client);
    if (!apps) {
      quor_core::log::info(kListingLog, "console app list failed",
                           {{"error", apps.error().message()}});
      return false;
    }
    return std::ranges::find(*apps, app_id, &console_apple::AscApp::id) != apps->end();
  }

  std::expected<std::vector<quor_core::Listing>, ApiError> read_listings(
      const repos::ConsoleAccountRow& account, const repos::Project& project) const override {
    // A project without an app id is read with "" as its app id.
    const std::string app_id = project.store_app_id.value_or("");
    if (account.store == quor_core::Store::Google) {
      const auto google = TRY(engine_.console_clients().google(account.keychain_ref));
      return or_public(read_play_listings(*google.client, app_id), map_google_console_error);
    }
    const auto client = TRY(engine_.console_clients().apple(account.keychain_ref));
    return or_public(read_app_store_listings(*client, app_id), map_apple_console_error);
  }

 private:
  // Held by reference, so the engine must outlive every reader that console_listing_reader hands
  // out.
  const Engine& engine_;
};

}  // namespace

std::shared_ptr<const ConsoleListingReader> console_listing_reader(const Engine& engine) {
  // The reader is built here on each call and only borrows the engine.
  return std::make_shared<const ClientListingReader>(engine);
}
std::expected<void, ApiError> link_console_account(const Engine& engine,
                                                   const repos::Project& project,
                                                   const ConsoleListingReader& console) {
  // Only an own app that has an app id and no linked account goes on; everything else returns
  // success unchanged.
  if (project.kind != repos::ProjectKind::Mine || !project.store_app_id ||
      project.console_account_id) {
    return {};
  }
  auto accounts = TRY(with_db(engine.db(), [&](Connection& conn) {
    return repos::list_console_accounts(conn, project.store);
  }));
  for (const repos::ConsoleAccountRow& account : accounts) {
    // A client that cannot be had returns its error, ending the search before any later account is
    // tried.
    const bool reaches = TRY(console.reaches_app(account, project));
    if (!reaches) continue;
    // The patch sets only console_account_id, and the row is written with the engine clock's
    // current time.
    repos::ProjectPatch patch;
    patch.console_account_id.emplace(account.id);
    TRY(with_db(engine.db(), [&](Connection& conn) {
      return repos::update_project_row(conn, project.id, patch, engine.clock().now());
    }));
    // Stops at the first account that reaches the app, so accounts after it are never asked.
    return {};
  }
  return {};
}

}  // namespace engine::workflows
