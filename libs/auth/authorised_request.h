#pragma once

// The authorised request both developer-console clients send: the bearer
// token in "Authorization", no redirect followed (it would carry the token
// to wherever it points), one new token after a first 401, the token taken
// out of a failed answer's text (a server quoting the request back must not
// put it into a message, which is shown and stored), and `stop` ending the
// wait for the answer.
//
//   const auth::Bearer<MyError> bearer{
//       .token = [&] { return my_token(client); },
//       .forget = [&] { drop_my_token(client); },
//       .log_target = "my_console::http",
//       .retry_note = "My API returned 401; retrying once with a new token"};
//   auto answer = TRY(auth::send_authorised(client.http(), std::move(request), bearer, stop));
//   if (!answer.response.is_success()) return std::unexpected(my_error(answer));
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "auth/console_error.h"
#include "netkit/http_client.h"
#include "netkit/http_request.h"
#include "quor-core/try.h"

namespace auth {

template <typename Error>
struct Bearer {
  // The token to send: the cached one, or a new one.
  std::function<std::expected<std::string, Error>()> token;
  // Drops the cached token after the API refused it.
  std::function<void()> forget;
  std::string_view log_target;
  std::string_view retry_note;  // logged (debug) before the second try
  // The error of a transport failure or stop; empty: the Network kind.
  std::function<Error(const netkit::HttpError&)> transport_failure = {};
};

// The last answer. A failed answer's body is valid UTF-8 with the token
// taken out.
struct AuthorisedAnswer {
  netkit::HttpResponse response;
  std::optional<std::uint64_t> retry_after_seconds;  // of a failed answer
};

namespace detail {

// Adds the "Authorization" header the tries fill in; its index.
std::size_t add_authorization(netkit::HttpRequest& request);
void set_bearer(netkit::HttpRequest& request, std::size_t at, const std::string& token);
void log_retry(std::string_view target, std::string_view note);
// A failed answer's body as valid UTF-8 without `token`, and its Retry-After.
AuthorisedAnswer failed_answer(netkit::HttpResponse response, const std::string& token);

}  // namespace detail

// Sends `request` with the bearer token (see the top of this file). A
// transport failure or `stop` gives the bearer's transport error; any
// answer, failed or not, is returned.
template <typename Error>
std::expected<AuthorisedAnswer, Error> send_authorised(const netkit::HttpClient& http,
                                                       netkit::HttpRequest request,
                                                       const Bearer<Error>& bearer,
                                                       std::stop_token stop) {
  request.max_redirects = 0;
  const std::size_t authorization = detail::add_authorization(request);
  for (int attempt = 0;; ++attempt) {
    const std::string token = TRY(bearer.token());
    detail::set_bearer(request, authorization, token);
    auto response = http.send(request, stop);
    if (!response) {
      if (bearer.transport_failure)
        return std::unexpected(bearer.transport_failure(response.error()));
      return std::unexpected(Error::network(response.error()));
    }
    if (response->status == 401 && attempt == 0) {
      detail::log_retry(bearer.log_target, bearer.retry_note);
      bearer.forget();
      continue;
    }
    if (response->is_success()) return AuthorisedAnswer{*std::move(response), std::nullopt};
    return detail::failed_answer(*std::move(response), token);
  }
}

// The JSON of a 2xx answer's body: null for a blank one; text that is no
// JSON gives the reader's message.
std::expected<nlohmann::json, std::string> answer_json(std::string body);

// `body` as compact JSON, with the Content-Type that says so.
void set_json_body(netkit::HttpRequest& request, const nlohmann::json& body);

}  // namespace auth
