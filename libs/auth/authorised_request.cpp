/*
 * Non-template helpers behind send_authorised, plus the JSON body helpers. The Authorization
 * header is added once, empty, and filled in by index on every try. For a failed answer,
 * Retry-After is read first, then the body is made valid UTF-8 and the token is redacted from it.
 */
#include "auth/authorised_request.h"

#include <nlohmann/json.hpp>

#include "auth/redact.h"
#include "netkit/retry_after.h"
#include "quor-core/json/record.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"

namespace auth {
namespace detail {

std::size_t add_authorization(netkit::HttpRequest& request) {
  request.headers.emplace_back("Authorization", "");
  return request.headers.size() - 1;
}

void set_bearer(netkit::HttpRequest& request, std::size_t at, const std::string& token) {
  request.headers[at].second = "Bearer " + token;
}

void log_retry(std::string_view target, std::string_view note) {
  quor_core::log::debug(target, note);
}

AuthorisedAnswer failed_answer(netkit::HttpResponse response, const std::string& token) {
  std::optional<std::uint64_t> retry_after = netkit::parse_retry_after(response.headers);
  response.body =
      redact_secret_values(quor_core::utf8::to_lossy(std::move(response.body)), {token});
  return {std::move(response), retry_after};
}

}  // namespace detail

std::expected<nlohmann::json, std::string> answer_json(std::string body) {
  const std::string text = quor_core::utf8::to_lossy(std::move(body));
  // A blank body counts as JSON null instead of a parse error.
  if (quor_core::utf8::trim_white_space(text).empty()) return nullptr;
  auto json = quor_core::json::read_text<nlohmann::json>(text);
  if (!json) return std::unexpected(json.error().message());
  return *std::move(json);
}

void set_json_body(netkit::HttpRequest& request, const nlohmann::json& body) {
  // The dump is compact (indent -1), and error_handler_t::replace substitutes invalid UTF-8 in
  // strings instead of throwing.
  request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  request.headers.emplace_back("Content-Type", "application/json");
}

}  // namespace auth
