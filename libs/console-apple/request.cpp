#include "console-apple/request.h"

#include <nlohmann/json.hpp>

#include "auth/redact.h"
#include "console-apple/paths.h"
#include "netkit/retry_after.h"
#include "netkit/url.h"
#include "quor-core/json/record.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace console_apple {
namespace {

constexpr std::string_view kLogTarget = "console_apple::http";

std::expected<void, AppleConsoleError> check_asc_origin(const AscClient& client,
                                                        const std::string& url) {
  const auto parsed = netkit::parse_url(url);
  if (parsed && netkit::same_origin(*parsed, client.base())) return {};
  return std::unexpected(AppleConsoleError::RefusingCredentials{parsed ? parsed->host : ""});
}

AppleConsoleError network_error(const netkit::HttpError& error) {
  return AppleConsoleError::network(error);
}

// The JSON of a 2xx answer: null for a blank body.
std::expected<nlohmann::json, AppleConsoleError> answer_json(const std::string& text) {
  if (quor_core::utf8::trim_white_space(text).empty()) return nullptr;
  auto json = quor_core::json::read_text<nlohmann::json>(text);
  if (!json) return std::unexpected(AppleConsoleError::UnexpectedResponse{json.error().message()});
  return *std::move(json);
}

// The messages of an error answer's "errors" array, joined; empty when
// there are none.
std::string error_messages(std::string_view body) {
  const auto json = quor_core::json::read_text<nlohmann::json>(body);
  if (!json || !json->is_object()) return {};
  const auto errors = json->find("errors");
  if (errors == json->end() || !errors->is_array()) return {};
  std::string joined;
  for (const nlohmann::json& entry : *errors) {
    if (!entry.is_object()) continue;
    // A "detail" that is no text hides the "title" too.
    auto text = entry.find("detail");
    if (text == entry.end()) text = entry.find("title");
    if (text == entry.end() || !text->is_string()) continue;
    if (!joined.empty()) joined += "; ";
    joined += text->get<std::string>();
  }
  return joined;
}

// The text at /links/next of a page, when there is one.
const nlohmann::json* next_link(const nlohmann::json& page) {
  if (!page.is_object()) return nullptr;
  const auto links = page.find("links");
  if (links == page.end() || !links->is_object()) return nullptr;
  const auto next = links->find("next");
  if (next == links->end() || !next->is_string()) return nullptr;
  return &*next;
}

}  // namespace

AppleConsoleError map_asc_error_response(std::uint16_t status, std::string_view body,
                                         std::optional<std::uint64_t> retry_after_seconds) {
  std::string message = error_messages(body);
  if (message.empty()) message = "HTTP " + std::to_string(status);
  switch (status) {
    case 401:
      return AppleConsoleError::Unauthorized{};
    case 403:
      return AppleConsoleError::Forbidden{std::move(message), std::string(kForbiddenHint)};
    case 404:
      return AppleConsoleError::NotFound{std::move(message)};
    case 429:
      return AppleConsoleError::RateLimited{retry_after_seconds};
    default:
      return AppleConsoleError::ApiStatus{status, std::move(message)};
  }
}

std::expected<nlohmann::json, AppleConsoleError> send_asc_request(const AscClient& client,
                                                                  netkit::HttpMethod method,
                                                                  const std::string& url,
                                                                  const nlohmann::json* body,
                                                                  std::stop_token stop) {
  TRY(check_asc_origin(client, url));
  netkit::HttpRequest request(url);
  request.method = method;
  // A redirect would carry the token to wherever it points.
  request.max_redirects = 0;
  if (body != nullptr) {
    request.body = body->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.headers.emplace_back("Content-Type", "application/json");
  }
  const std::size_t authorization = request.headers.size();
  request.headers.emplace_back("Authorization", "");
  for (int attempt = 0;; ++attempt) {
    const std::string token = TRY(mint_asc_token(client));
    request.headers[authorization].second = "Bearer " + token;
    auto response = client.api_http().send(request, stop);
    if (!response) return std::unexpected(network_error(response.error()));
    if (response->status == 401 && attempt == 0) {
      quor_core::log::debug(kLogTarget, "ASC returned 401; re-minting token and retrying once");
      clear_asc_token(client);
      continue;
    }
    std::string text = quor_core::utf8::to_lossy(std::move(response->body));
    if (!response->is_success()) {
      // A server quoting the request back must not put the token into the
      // message, which is shown and stored.
      text = auth::redact_secret_values(std::move(text), {token});
      return std::unexpected(map_asc_error_response(response->status, text,
                                                    netkit::parse_retry_after(response->headers)));
    }
    return answer_json(text);
  }
}

std::expected<std::vector<nlohmann::json>, AppleConsoleError> get_asc_paged(const AscClient& client,
                                                                            std::string_view path,
                                                                            std::stop_token stop) {
  std::string url = TRY(join_asc_path(client.base_url(), path));
  std::vector<nlohmann::json> elements;
  for (std::uint32_t pages = 0;; ++pages) {
    if (pages == kMaxAscPages) {
      return std::unexpected(AppleConsoleError::PaginationExceeded{kMaxAscPages});
    }
    nlohmann::json page =
        TRY(send_asc_request(client, netkit::HttpMethod::Get, url, nullptr, stop));
    if (page.is_object()) {
      if (auto data = page.find("data"); data != page.end() && data->is_array()) {
        for (nlohmann::json& element : *data) elements.push_back(std::move(element));
      }
    }
    const nlohmann::json* next = next_link(page);
    if (next == nullptr) return elements;
    url = next->get<std::string>();
    if (auto link = netkit::parse_url(url); !link) {
      return std::unexpected(
          AppleConsoleError::UnexpectedResponse{"bad links.next: " + link.error()});
    }
  }
}

}  // namespace console_apple
