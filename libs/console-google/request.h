#pragma once

// The request layer of the Play Developer API: one authorised JSON request
// and failed answers turned into errors.
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "auth/authorised_request.h"
#include "console-google/client.h"
#include "console-google/error.h"
#include "netkit/http_request.h"

namespace console_google {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// What a 403 answer always adds.
inline constexpr std::string_view kPlayForbiddenHint =
    "Invite the service account in Play Console > Users and permissions with 'Edit store "
    "listing' permission for this app (and enable the Google Play Android Developer API in its "
    "Cloud project).";

// `path` resolved against the client's base, with `query` appended, and
// refused (RefusingCredentials, nothing fetched or sent) when it leaves the
// base's origin. A path that does not resolve fails with InvalidInput.
std::expected<std::string, GoogleConsoleError> build_api_url(const GoogleApiClient& client,
                                                             std::string_view path,
                                                             const QueryPairs& query);

// Sends `method` to `path` (relative to the base) with the bearer token
// and, when given, `body` as JSON; a POST without a body carries
// Content-Length 0. Redirects are not followed (a 3xx is a failed answer).
// After a first 401 the token cache is emptied and the request sent once
// more with a new token. A 2xx answer gives its JSON, null for an empty or
// blank body; anything else the error of map_play_error_response.
// Transport failures and `stop` give Network.
std::expected<nlohmann::json, GoogleConsoleError> play_send(
    const PlayClient& client, netkit::HttpMethod method, std::string_view path,
    const QueryPairs& query = {}, const nlohmann::json* body = nullptr, std::stop_token stop = {});

// How a Google client sends its bearer token (auth::send_authorised).
auth::Bearer<GoogleConsoleError> play_bearer(const GoogleApiClient& client);

// A failed answer's error: the text at /error/message ("HTTP {status}"
// when there is none), and the kind by status: 401 Unauthorized, 403
// Forbidden with the fixed hint, 404 NotFound, 429 RateLimited, any other
// ApiStatus.
GoogleConsoleError map_play_error_response(std::uint16_t status, std::string_view body,
                                           std::optional<std::uint64_t> retry_after_seconds);

}  // namespace console_google
