#pragma once

// The window tests' fake stores. Only a launch with "--automation" reads
// VANTORIUM_TEST_STORE_HOST, a loopback origin ("http://127.0.0.1:<port>")
// that then serves every public store endpoint: App Store search under
// "/search-service", lookups at the root, product pages under "/web" and
// Google Play under "/play"; the developer consoles too: App Store
// Connect's API under "/asc/", Google Play's developer API under
// "/androidpublisher/v3/" with its token at "/oauth2/token" and Cloud
// Storage under "/storage/". Likewise VANTORIUM_TEST_SLACK_HOST takes the
// posts to Slack's incoming webhooks, and VANTORIUM_TEST_WAIT_SCALE is a
// factor from 0 to 1 on the program's own waits (the spacing of store
// requests, the back-off between their retries, the delay of the automatic
// update check), so that a test against fakes need not sit them out. A
// user's launch always talks to the stores and to Slack, and waits in full.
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

// The consoles' own hosts without an origin; an InvalidTestStoreHost error
// as above.
std::expected<engine::ConsoleEndpoints, ConfigError> test_console_endpoints(
    const std::optional<std::string>& origin);

// The origin that stands in for Slack's webhook host, none without one; an
// InvalidTestSlackHost error for anything but a loopback origin as above.
std::expected<std::optional<std::string>, ConfigError> test_slack_base(
    const std::optional<std::string>& origin);

// The factor `text` gives, 1 without it; an InvalidTestWaitScale error for
// anything but a number from 0 to 1.
std::expected<double, ConfigError> test_wait_scale(const std::optional<std::string>& text);

}  // namespace vantorium_desktop_lib
