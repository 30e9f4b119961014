#pragma once

// The OAuth 2.0 token endpoint's answer, as both advertising platforms send
// it.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "popularity/error.h"
#include "popularity/http/access_tokens.h"
#include "popularity/http/provider_http.h"

namespace popularity::http {

struct TokenResponse {
  std::string access_token;
  std::optional<std::uint64_t> expires_in;  // seconds; none when absent or null
};

// None when the text is not such a record (not JSON, no text
// `access_token`, `expires_in` not an unsigned integer, text after the
// value); the reason is not kept, since a reply may quote credentials.
std::optional<TokenResponse> read_token_response(std::string_view text);

// How long a token is handed out: until a minute before the platform's own
// expiry, not at all past the call that got it when that is under a
// minute, and an hour less that minute when the platform names none.
std::chrono::nanoseconds token_usable_for(std::optional<std::uint64_t> expires_in);

// A token endpoint's final reply: 400 and 401 fail as AuthFailed with
// `refusal`, " (", the status, "): " and the excerpt; any other status
// outside 2xx as Upstream; a 2xx body that is no token reply as
// UnexpectedResponse "token response missing access_token".
std::expected<FreshToken, PopularityError> fresh_token_from(const TextReply& reply,
                                                            std::string_view refusal);

}  // namespace popularity::http
