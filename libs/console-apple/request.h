#pragma once

// The request layer: one authorised JSON request, paging through JSON:API
// lists, and failed answers turned into errors.
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "console-apple/client.h"
#include "console-apple/error.h"
#include "netkit/http_request.h"

namespace console_apple {

// At most this many pages per list.
inline constexpr std::uint32_t kMaxAscPages = 50;

// Sends `method` to `url` with the bearer token and, when given, `body` as
// compact JSON. A URL off the base's origin is refused (RefusingCredentials,
// nothing signed or sent); redirects are not followed (a 3xx is a failed
// answer). After a first 401 the token is dropped and the request sent once
// more with a new one. A 2xx answer gives its JSON, null for an empty or
// blank body; anything else the error of map_asc_error_response. Transport
// failures and `stop` give Network.
std::expected<nlohmann::json, AppleConsoleError> send_asc_request(
    const AscClient& client, netkit::HttpMethod method, const std::string& url,
    const nlohmann::json* body = nullptr, std::stop_token stop = {});

// The elements of the "data" arrays of every page of the list at `path`
// (relative to the base), in order, following "links.next" for at most
// kMaxAscPages pages: a 50th page that still names a next one fails with
// PaginationExceeded. A failure of any page fails the whole list.
std::expected<std::vector<nlohmann::json>, AppleConsoleError> get_asc_paged(
    const AscClient& client, std::string_view path, std::stop_token stop = {});

// A failed answer's error: the messages of its "errors" array ("detail",
// else "title", joined by "; "; "HTTP {status}" when there are none), and
// the kind by status: 401 Unauthorized, 403 Forbidden with the fixed hint,
// 404 NotFound, 429 RateLimited, any other ApiStatus.
AppleConsoleError map_asc_error_response(std::uint16_t status, std::string_view body,
                                         std::optional<std::uint64_t> retry_after_seconds);

}  // namespace console_apple
