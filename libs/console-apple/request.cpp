/*
 * Talks to App Store Connect. send_asc_request refuses URLs off the client's base origin, then
 * hands the request to auth::send_authorised with a bearer whose callbacks mint and clear the
 * client's token. A non-2xx answer becomes an error through map_asc_error_response. get_asc_paged
 * calls it page by page, gathering each page's "data" elements and following links.next until
 * there is none or the page limit is hit.
 */
#include "console-apple/request.h"

#include <nlohmann/json.hpp>

#include "auth/authorised_request.h"
#include "console-apple/paths.h"
#include "netkit/url.h"
#include "quor-core/json/record.h"
#include "quor-core/try.h"

namespace console_apple {
namespace {

constexpr std::string_view kLogTarget = "console_apple::http";

std::expected<void, AppleConsoleError> check_asc_origin(const AscClient& client,
                                                        const std::string& url) {
  const auto parsed = netkit::parse_url(url);
  // A URL that does not parse is refused too, with an empty host.
  if (parsed && netkit::same_origin(*parsed, client.base())) return {};
  return std::unexpected(AppleConsoleError::RefusingCredentials{parsed ? parsed->host : ""});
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
    // Example: errors "A" and "B" give "A; B".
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
  // Example: a 500 answer without usable errors gives "HTTP 500".
  if (message.empty()) message = "HTTP " + std::to_string(status);
  switch (status) {
    case 401:
      // The message is dropped for 401.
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
  // The origin is checked before a token is minted, so no token is made for a foreign URL.
  TRY(check_asc_origin(client, url));
  netkit::HttpRequest request(url);
  request.method = method;
  if (body != nullptr) auth::set_json_body(request, *body);
  // The lambdas capture the client by reference and run only during send_authorised.
  const auth::Bearer<AppleConsoleError> bearer{
      .token = [&] { return mint_asc_token(client); },
      .forget = [&] { clear_asc_token(client); },
      .log_target = kLogTarget,
      .retry_note = "ASC returned 401; re-minting token and retrying once"};
  auth::AuthorisedAnswer answer =
      TRY(auth::send_authorised(client.api_http(), std::move(request), bearer, std::move(stop)));
  if (!answer.response.is_success()) {
    return std::unexpected(map_asc_error_response(answer.response.status, answer.response.body,
                                                  answer.retry_after_seconds));
  }
  auto json = auth::answer_json(std::move(answer.response.body));
  if (!json) return std::unexpected(AppleConsoleError::UnexpectedResponse{json.error()});
  return *std::move(json);
}

std::expected<std::vector<nlohmann::json>, AppleConsoleError> get_asc_paged(const AscClient& client,
                                                                            std::string_view path,
                                                                            std::stop_token stop) {
  std::string url = TRY(join_asc_path(client.base_url(), path));
  std::vector<nlohmann::json> elements;
  // pages counts pages already fetched: after the 50th, a next link leads to pages == 50 and fails
  // before a 51st request.
  for (std::uint32_t pages = 0;; ++pages) {
    if (pages == kMaxAscPages) {
      return std::unexpected(AppleConsoleError::PaginationExceeded{kMaxAscPages});
    }
    nlohmann::json page =
        TRY(send_asc_request(client, netkit::HttpMethod::Get, url, nullptr, stop));
    // A page without a "data" array adds nothing, but its next link is still followed.
    if (page.is_object()) {
      if (auto data = page.find("data"); data != page.end() && data->is_array()) {
        for (nlohmann::json& element : *data) elements.push_back(std::move(element));
      }
    }
    const nlohmann::json* next = next_link(page);
    if (next == nullptr) return elements;
    // The next URL is used as given; send_asc_request's origin check then refuses it when it
    // leaves the base origin.
    url = next->get<std::string>();
    // Only parsing is checked here, so a malformed link fails before any request is sent.
    if (auto link = netkit::parse_url(url); !link) {
      return std::unexpected(
          AppleConsoleError::UnexpectedResponse{"bad links.next: " + link.error()});
    }
  }
}

}  // namespace console_apple
