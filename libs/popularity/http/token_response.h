#pragma once

// The OAuth 2.0 token endpoint's answer, as both advertising platforms send
// it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace popularity::http {

struct TokenResponse {
  std::string access_token;
  std::optional<std::uint64_t> expires_in;  // seconds; none when absent or null
};

// None when the text is not such a record (not JSON, no text
// `access_token`, `expires_in` not an unsigned integer, text after the
// value); the reason is not kept, since a reply may quote credentials.
std::optional<TokenResponse> read_token_response(std::string_view text);

}  // namespace popularity::http
