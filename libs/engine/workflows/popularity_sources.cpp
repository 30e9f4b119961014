/*
 * Rebuilds the popularity providers from stored state. The imported scores come first, then one
 * provider per advertising account, built from credentials read back as JSON from the secret
 * storage, and last the providers fixed in the engine's config. The finished list is installed
 * under the ticket taken before any read. The same builder serves connects, and disconnecting
 * deletes the stored state before rebuilding.
 */
#include "engine/workflows/popularity_sources.h"

#include "engine/base/db_call.h"
#include "engine/base/secret_storage.h"
#include "engine/core/engine.h"
#include "engine/workflows/apple_ads_source.h"
#include "engine/workflows/google_ads_source.h"
#include "popularity/import/imported_provider.h"
#include "popularity/unavailable_provider.h"
#include "quor-core/json/text_source.h"
#include "quor-core/log.h"
#include "storage/repos/popularity.h"

namespace engine::workflows {
namespace {

constexpr std::string_view kPopularitySourcesLog = "engine::workflows::popularity";

using quor_core::PopularitySource;

// The source must also finish successfully, so a failure there rejects the stored text even after
// the credentials themselves parsed.
std::expected<api::PopularityCredentials, quor_core::json::JsonError> read_stored_credentials(
    std::string_view text) {
  quor_core::json::TextSource source(text);
  auto credentials = TRY(api::read_popularity_credentials(source));
  TRY(source.finish());
  return credentials;
}

// The imported provider over the stored imported scores; none before the
// first import.
std::expected<popularity::ProviderList, ApiError> imported_providers(const Engine& engine) {
  // The rows are loaded once and shared read-only by the provider through a pointer to const.
  const auto rows = TRY(with_db(engine.db(), [](storage::Connection& conn) {
    return storage::repos::popularity_by_source(conn, PopularitySource::Imported);
  }));
  if (rows.empty()) return popularity::ProviderList{};
  return popularity::ProviderList{std::make_shared<popularity::ImportedProvider>(
      std::make_shared<const popularity::ImportedScores>(rows))};
}

// What the source's status shows while the keyring withholds its
// credentials; the secret storage's text says why, and never holds the
// secret.
std::string keyring_unreachable_reason(const platform::SecretStorageError& error) {
  return "Could not read the saved credentials: the system keyring could not be reached (" +
         error.message() +
         "). Unlock the keyring, then restart Vantorium or connect this source again.";
}

// `providers` with the provider the account's stored credentials build.
// An optional credential never stops the engine: an account whose secret
// the keyring withholds stays listed, unavailable, until a rebuild reads it.
popularity::ProviderList with_account_provider(const Engine& engine,
                                               popularity::ProviderList providers,
                                               const storage::repos::PopularityAccount& account) {
  // Three cases follow: a storage error lists the source as unavailable, an empty result skips the
  // account, and a stored text is parsed and built.
  const auto secret = engine.secrets().get(account.keychain_ref);
  if (!secret) {
    quor_core::log::warn(
        kPopularitySourcesLog, "popularity credentials out of reach",
        {{"source", std::string(to_text(account.source))}, {"error", secret.error().message()}});
    return popularity::with_provider(
        providers, std::make_shared<popularity::UnavailableProvider>(
                       account.source, keyring_unreachable_reason(secret.error())));
  }
  if (!*secret) return providers;
  const auto credentials = read_stored_credentials(**secret);
  if (!credentials) {
    quor_core::log::warn(kPopularitySourcesLog, "unreadable popularity credentials",
                         {{"error", credentials.error().message()}});
    return providers;
  }
  // Built on top of the incoming list, so each failure branch returns that list unchanged and the
  // providers added earlier stay.
  auto built = build_ads_popularity_provider(engine, providers, *credentials);
  if (!built) {
    quor_core::log::warn(kPopularitySourcesLog, "popularity provider unavailable",
                         {{"error", built.error().message}});
    return providers;
  }
  return *std::move(built);
}

}  // namespace

std::expected<popularity::ProviderList, ApiError> build_ads_popularity_provider(
    const Engine& engine, popularity::ProviderList providers,
    const api::PopularityCredentials& credentials) {
  // Imported credentials leave the list as it is.
  if (std::holds_alternative<api::ImportedCredentials>(credentials)) return providers;
  if (const auto* apple = std::get_if<api::AppleAdsCredentials>(&credentials)) {
    return popularity::with_provider(providers, TRY(build_apple_ads_provider(engine, *apple)));
  }
  // Credentials that are neither imported nor the first advertising kind are taken as the Google
  // planner kind here.
  auto provider =
      google_ads_provider(engine, std::get<api::GoogleAdsPlannerCredentials>(credentials));
  // The builder's popularity error is converted through from_popularity, while the other
  // advertising path's errors pass through TRY.
  if (!provider) return std::unexpected(ApiError::from_popularity(provider.error()));
  return popularity::with_provider(providers, *std::move(provider));
}

std::expected<void, ApiError> reload_popularity_registry(const Engine& engine) {
  // The ticket from begin_rebuild is handed to install with the finished list.
  const std::uint64_t ticket = engine.popularity().begin_rebuild();
  const auto accounts = TRY(with_db(engine.db(), [](storage::Connection& conn) {
    return storage::repos::list_popularity_accounts(conn);
  }));
  // Any failing read returns before install, so the registry keeps its previous list.
  popularity::ProviderList providers = TRY(imported_providers(engine));

  for (const storage::repos::PopularityAccount& account : accounts) {
    // Imported accounts are skipped because imported_providers already covers their scores.
    if (account.source == PopularitySource::Imported) continue;
    providers = with_account_provider(engine, std::move(providers), account);
  }
  // The config's fixed providers are added after all stored ones.
  for (const popularity::ProviderHandle& fixed : engine.config().popularity_providers) {
    providers = popularity::with_provider(providers, fixed);
  }
  engine.popularity().install(ticket, std::move(providers));
  return {};
}

std::expected<void, ApiError> disconnect_popularity_source(const Engine& engine,
                                                           PopularitySource source) {
  namespace repos = storage::repos;
  // The lookup and the deletions run in one database call, and the found account is returned for
  // its keychain reference.
  const auto account = TRY(
      with_db(engine.db(),
              [source](storage::Connection& conn)
                  -> std::expected<std::optional<repos::PopularityAccount>, storage::StorageError> {
                auto found = TRY(repos::get_popularity_account(conn, source));
                TRY(repos::delete_popularity_account(conn, source));
                if (source == PopularitySource::Imported)
                  TRY(repos::delete_popularity_scores(conn, source));
                return found;
              }));
  // The secret is removed after the rows are gone. A removal failure is returned and skips the
  // reload.
  if (account) {
    const auto removed = engine.secrets().remove(account->keychain_ref);
    if (!removed) return std::unexpected(secret_storage_error(removed.error()));
  }
  return reload_popularity_registry(engine);
}

}  // namespace engine::workflows
