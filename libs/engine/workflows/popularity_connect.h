#pragma once

// Connecting a popularity source: an advertising account is proven against
// its platform before its credentials are kept; the secret storage holds
// them, the account row only their reference.
#include <expected>

#include "engine/api/action_credentials.h"
#include "engine/base/api_error.h"
#include "popularity/provider.h"
#include "quor-core/vocab.h"

namespace engine {

class Engine;

namespace workflows {

// Builds the provider the credentials describe, then saves it as below.
// Credentials of another source than `source` fail before anything is
// built; the builder's failures are returned as they come.
std::expected<void, ApiError> connect_popularity_source(
    const Engine& engine, quor_core::PopularitySource source,
    const api::PopularityCredentials& credentials);

// Tests the built provider: refused credentials fail with the provider's
// message and the hint replace_key, nothing stored. Otherwise keeps the
// credentials under a new reference, records the source's account with
// the test's outcome (a failing platform is an account with an error, not
// a failed connect), removes the replaced account's secret and rebuilds
// the registry. A database failure removes the new secret again, so no
// secret outlives its account.
std::expected<void, ApiError> save_tested_popularity_source(
    const Engine& engine, quor_core::PopularitySource source,
    const api::PopularityCredentials& credentials, const popularity::ProviderList& built);

}  // namespace workflows
}  // namespace engine
