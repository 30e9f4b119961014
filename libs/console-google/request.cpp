#include "console-google/request.h"

#include <nlohmann/json.hpp>

#include "auth/redact.h"
#include "netkit/retry_after.h"
#include "netkit/url.h"
#include "quor-core/json/record.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace console_google {
namespace {

constexpr std::string_view kClientLogTarget = "console_google::client";

// The JSON of a 2xx answer: null for a blank body.
std::expected<nlohmann::json, GoogleConsoleError> play_answer_json(const std::string& text) {
  if (quor_core::utf8::trim_white_space(text).empty()) return nullptr;
  auto json = quor_core::json::read_text<nlohmann::json>(text);
  if (!json) return std::unexpected(GoogleConsoleError::UnexpectedResponse{json.error().message()});
  return *std::move(json);
}

}  // namespace

std::expected<std::string, GoogleConsoleError> build_api_url(const GoogleApiClient& client,
                                                             std::string_view path,
                                                             const QueryPairs& query) {
  auto url = netkit::resolve_url(client.base().text, path);
  if (url && !query.empty()) url = netkit::append_query(*url, query);
  if (!url) {
    return std::unexpected(
        GoogleConsoleError::InvalidInput{"bad path '" + std::string(path) + "': " + url.error()});
  }
  const auto parsed = netkit::parse_url(*url);
  if (!parsed || !netkit::same_origin(*parsed, client.base())) {
    return std::unexpected(GoogleConsoleError::RefusingCredentials{parsed ? parsed->host : ""});
  }
  return *std::move(url);
}

GoogleConsoleError map_play_error_response(std::uint16_t status, std::string_view body,
                                           std::optional<std::uint64_t> retry_after_seconds) {
  std::string message = "HTTP " + std::to_string(status);
  if (const auto json = quor_core::json::read_text<nlohmann::json>(body); json) {
    static const nlohmann::json::json_pointer kMessage("/error/message");
    if (json->contains(kMessage) && json->at(kMessage).is_string()) {
      message = json->at(kMessage).get<std::string>();
    }
  }
  switch (status) {
    case 401:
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

std::expected<nlohmann::json, GoogleConsoleError> play_send(const PlayClient& client,
                                                            netkit::HttpMethod method,
                                                            std::string_view path,
                                                            const QueryPairs& query,
                                                            const nlohmann::json* body) {
  netkit::HttpRequest request(TRY(build_api_url(client, path, query)));
  request.method = method;
  // A redirect would carry the token to wherever it points.
  request.max_redirects = 0;
  if (body != nullptr) {
    request.body = body->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.headers.emplace_back("Content-Type", "application/json");
  } else if (method == netkit::HttpMethod::Post) {
    request.body = std::string();  // Content-Length: 0
  }
  const std::size_t authorization = request.headers.size();
  request.headers.emplace_back("Authorization", "");
  for (int attempt = 0;; ++attempt) {
    const std::string token = TRY(fetch_play_access_token(client));
    request.headers[authorization].second = "Bearer " + token;
    auto response = client.http().send(request);
    if (!response) return std::unexpected(GoogleConsoleError::network(response.error()));
    if (response->status == 401 && attempt == 0) {
      quor_core::log::debug(kClientLogTarget,
                            "Play API returned 401; refreshing token and retrying once");
      lock_play_token_cache(client);
      continue;
    }
    std::string text = quor_core::utf8::to_lossy(std::move(response->body));
    if (!response->is_success()) {
      // A server quoting the request back must not put the token into the
      // message, which is shown and stored.
      text = auth::redact_secret_values(std::move(text), {token});
      return std::unexpected(map_play_error_response(response->status, text,
                                                     netkit::parse_retry_after(response->headers)));
    }
    return play_answer_json(text);
  }
}

}  // namespace console_google
