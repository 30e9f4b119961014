/*
 * Builds Play API URLs that must keep the client base's origin, turns failed HTTP answers into
 * GoogleConsoleError kinds, and sends one authorised JSON request. play_send chains build_api_url,
 * auth::send_authorised with play_bearer, then either map_play_error_response or JSON parsing of
 * the body. play_bearer holds references to the client, whose token fetch and cache lock it calls.
 */
#include "console-google/request.h"

#include <nlohmann/json.hpp>

#include "netkit/url.h"
#include "quor-core/json/record.h"
#include "quor-core/try.h"

namespace console_google {
namespace {

constexpr std::string_view kClientLogTarget = "console_google::client";

}  // namespace

std::expected<std::string, GoogleConsoleError> build_api_url(const GoogleApiClient& client,
                                                             std::string_view path,
                                                             const QueryPairs& query) {
  // A failure from either resolving or appending the query becomes InvalidInput carrying netkit's
  // message.
  auto url = netkit::resolve_url(client.base().text, path);
  if (url && !query.empty()) url = netkit::append_query(*url, query);
  if (!url) {
    return std::unexpected(
        GoogleConsoleError::InvalidInput{"bad path '" + std::string(path) + "': " + url.error()});
  }
  const auto parsed = netkit::parse_url(*url);
  // The origin is checked after resolution because an absolute URL or a "//host" path resolves
  // away from the base; nothing with a token is sent then. A URL that cannot be parsed reports an
  // empty host.
  if (!parsed || !netkit::same_origin(*parsed, client.base())) {
    return std::unexpected(GoogleConsoleError::RefusingCredentials{parsed ? parsed->host : ""});
  }
  return *std::move(url);
}

GoogleConsoleError map_play_error_response(std::uint16_t status, std::string_view body,
                                           std::optional<std::uint64_t> retry_after_seconds) {
  // This is the fallback ("HTTP 503" for a 503). A body that is not JSON, or that lacks a string
  // at /error/message, leaves it unchanged.
  std::string message = "HTTP " + std::to_string(status);
  if (const auto json = quor_core::json::read_text<nlohmann::json>(body); json) {
    static const nlohmann::json::json_pointer kMessage("/error/message");
    if (json->contains(kMessage) && json->at(kMessage).is_string()) {
      message = json->at(kMessage).get<std::string>();
    }
  }
  switch (status) {
    case 401:
      // The message is not kept for 401, and 429 carries only the retry-after seconds.
      return GoogleConsoleError::Unauthorized{};
    case 403:
      return GoogleConsoleError::Forbidden{std::move(message), std::string(kPlayForbiddenHint)};
    case 404:
      return GoogleConsoleError::NotFound{std::move(message)};
    case 429:
      return GoogleConsoleError::RateLimited{retry_after_seconds};
    default:
      return GoogleConsoleError::ApiStatus{status, std::move(message)};
  }
}

std::expected<nlohmann::json, GoogleConsoleError> play_send(
    const PlayClient& client, netkit::HttpMethod method, std::string_view path,
    const QueryPairs& query, const nlohmann::json* body, std::stop_token stop) {
  netkit::HttpRequest request(TRY(build_api_url(client, path, query)));
  request.method = method;
  if (body != nullptr) {
    auth::set_json_body(request, *body);
  } else if (method == netkit::HttpMethod::Post) {
    // An empty body, rather than none, makes the request carry Content-Length 0.
    request.body = std::string();  // Content-Length: 0
  }
  auth::AuthorisedAnswer answer = TRY(auth::send_authorised(client.http(), std::move(request),
                                                            play_bearer(client), std::move(stop)));
  if (!answer.response.is_success()) {
    return std::unexpected(map_play_error_response(answer.response.status, answer.response.body,
                                                   answer.retry_after_seconds));
  }
  auto json = auth::answer_json(std::move(answer.response.body));
  // The body is handed to auth::answer_json; a body it cannot parse gives UnexpectedResponse with
  // its error text.
  if (!json) return std::unexpected(GoogleConsoleError::UnexpectedResponse{json.error()});
  return *std::move(json);
}

auth::Bearer<GoogleConsoleError> play_bearer(const GoogleApiClient& client) {
  // Both lambdas capture `client` by reference, so the returned Bearer must not outlive the
  // client.
  return {.token = [&client] { return fetch_play_access_token(client); },
          .forget = [&client] { lock_play_token_cache(client); },
          .log_target = kClientLogTarget,
          .retry_note = "Play API returned 401; refreshing token and retrying once"};
}

}  // namespace console_google
