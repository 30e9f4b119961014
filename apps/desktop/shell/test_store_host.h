#pragma once

// The window tests' fake stores. Only a launch with "--automation" reads
// VANTORIUM_TEST_STORE_HOST, a loopback origin ("http://127.0.0.1:<port>")
// that then serves every public store endpoint: App Store search under
// "/search-service", lookups at the root, product pages under "/web" and
// Google Play under "/play". A user's launch always talks to the stores.
#include <expected>
#include <optional>
#include <string>

#include "engine/core/engine_config.h"
#include "shell/startup_error.h"

namespace vantorium_desktop_lib {

// The stores' own hosts without an origin; an InvalidTestStoreHost error
// for anything but plain http on a loopback address with a port.
std::expected<engine::StoreEndpoints, ConfigError> test_store_endpoints(
    const std::optional<std::string>& origin);

}  // namespace vantorium_desktop_lib
