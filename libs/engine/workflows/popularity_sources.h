#pragma once

// The engine's popularity sources rebuilt from what is stored: the imported
// scores in the database and, for each connected advertising account, the
// credentials kept in the secret storage under the account's reference.
#include <expected>

#include "engine/api/action_credentials.h"
#include "engine/base/api_error.h"
#include "popularity/provider.h"

namespace engine {

class Engine;

namespace workflows {

// Replaces the registry's providers as a whole. A storage failure keeps the
// old list. An account whose secret cannot be read from the secret storage (a
// locked or unreachable keyring) is listed as unavailable, its status
// saying why and what to do. An account without a stored secret is skipped;
// one whose credentials cannot be read or built is skipped with a warning.
// No network; the database lock is held only for each read.
std::expected<void, ApiError> reload_popularity_registry(const Engine& engine);

// `providers` with the provider the credentials connect. Imported files
// build nothing here: their scores are read from the database.
std::expected<popularity::ProviderList, ApiError> build_ads_popularity_provider(
    const Engine& engine, popularity::ProviderList providers,
    const api::PopularityCredentials& credentials);

// Forgets a source: its account, its stored secret and, for imported files,
// every imported score; then rebuilds the registry. Deletions already made
// stay made when a later step fails, and nothing is rebuilt then.
std::expected<void, ApiError> disconnect_popularity_source(const Engine& engine,
                                                           quor_core::PopularitySource source);

}  // namespace workflows
}  // namespace engine
