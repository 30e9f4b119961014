/*
 * Builds the alert e-mail request and posts it. alert_email_body turns the batch into compact
 * JSON, and post_alert_email sends it as a JSON POST to the service endpoint. vendor_reply maps
 * the reply onto kAlertMailTexts' messages for network errors, rate limits and HTTP status
 * failures.
 */
#include "shell/host/alert_mail.h"

#include <nlohmann/json.hpp>

#include "shell/host/vendor_reply.h"

namespace vantorium_desktop_lib {
namespace {

// log_body is false, so the request body is not written to the log.
constexpr VendorCallTexts kAlertMailTexts{
    .log_target = "vantorium_desktop_lib::host::alert_mail",
    .transport_failed = "alert email request failed",
    .rejected = "alert email rejected",
    .log_body = false,
    .network_error = "Could not reach the Vantorium server to send the email.",
    .rate_limited = "Too many alert emails today. They resume tomorrow.",
    .status_template = "alert email failed (HTTP {})",
};

// An absent rank is sent as JSON null rather than omitted, so every alert has both "from" and
// "to".
nlohmann::ordered_json rank(const std::optional<std::uint32_t>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string alert_email_body(const engine::AlertEmailRequest& request) {
  nlohmann::ordered_json alerts = nlohmann::ordered_json::array();
  for (const engine::AlertLine& line : request.alerts) {
    alerts.push_back({{"app", line.project},
                      {"keyword", line.phrase},
                      {"market", line.country},
                      {"from", rank(line.from)},
                      {"to", rank(line.to)}});
  }
  nlohmann::ordered_json body;
  body["kind"] = request.kind;
  body["alerts"] = std::move(alerts);
  // Compact output with non-ASCII kept as is; invalid UTF-8 in names is replaced instead of making
  // dump throw.
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<void, engine::ApiError> post_alert_email(const ServiceClient& service,
                                                       const engine::AlertEmailRequest& request,
                                                       std::stop_token stop) {
  netkit::HttpRequest post(service.endpoint);
  post.method = netkit::HttpMethod::Post;
  post.headers.emplace_back("Content-Type", "application/json");
  post.body = alert_email_body(request);
  // The stop token reaches the HTTP send, so a stopped caller gets vendor_reply's mapping of the
  // aborted send.
  return vendor_reply(service.client.send(post, std::move(stop)), kAlertMailTexts);
}

}  // namespace vantorium_desktop_lib
