/*
 * Turns a token endpoint's reply into a token and its lifetime. The record descriptor drives
 * read_token_response, fresh_token_from checks the status before parsing, and token_usable_for
 * converts expires_in.
 */
#include "popularity/http/token_response.h"

#include <algorithm>

#include "popularity/http/reply_text.h"
#include "quor-core/json/record.h"

namespace popularity::http {

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<TokenResponse>) {
  namespace json = quor_core::json;
  static constexpr json::Field kFields[] = {
      json::field<&TokenResponse::access_token>("access_token"),
      json::field<&TokenResponse::expires_in>("expires_in"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct TokenResponse", kFields};
  return kRecord;
}

std::optional<TokenResponse> read_token_response(std::string_view text) {
  auto response = quor_core::json::read_text<TokenResponse>(text);
  if (!response) return std::nullopt;
  return *std::move(response);
}

std::chrono::nanoseconds token_usable_for(std::optional<std::uint64_t> expires_in) {
  using namespace std::chrono_literals;
  // With none or 3600, the token is usable for 3540 s. With 45 it is usable for 0, so TokenCache
  // returns the token once and never serves it from the cache.
  if (!expires_in) return 3540s;
  if (*expires_in < 60) return 0s;
  const std::uint64_t seconds = *expires_in - 60;
  // Without the cap, a huge expires_in such as 2^63 would not fit the signed cast or the
  // nanosecond count.
  constexpr std::uint64_t kLongest = 100ULL * 365 * 24 * 3600;  // stays inside the clock's range
  return std::chrono::seconds(static_cast<std::int64_t>(std::min(seconds, kLongest)));
}

std::expected<FreshToken, PopularityError> fresh_token_from(const TextReply& reply,
                                                            std::string_view refusal) {
  // A refusal reads "<refusal> (401): <excerpt>". The status checks run before parsing, so an
  // error body is never read as a token.
  if (reply.status == 400 || reply.status == 401) {
    return std::unexpected(PopularityError::AuthFailed{std::string(refusal) + " (" +
                                                       std::to_string(reply.status) +
                                                       "): " + body_excerpt(reply.text)});
  }
  if (!reply.is_success()) {
    return std::unexpected(PopularityError::Upstream{reply.status, body_excerpt(reply.text)});
  }
  auto token = read_token_response(reply.text);
  if (!token) {
    return std::unexpected(
        PopularityError::UnexpectedResponse{"token response missing access_token"});
  }
  return FreshToken{std::move(token->access_token), token_usable_for(token->expires_in)};
}

}  // namespace popularity::http
