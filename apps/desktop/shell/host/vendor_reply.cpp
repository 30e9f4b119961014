/*
 * Turns an HTTP result into either success or an ApiError built from the caller's texts, logging
 * every failure under the caller's log target.
 */
#include "shell/host/vendor_reply.h"

#include <algorithm>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "quor-core/log.h"

namespace vantorium_desktop_lib {
namespace {

// The error code is the text's index in kErrorCodeTexts, so that table's order must follow
// ErrorCode's values.
std::optional<engine::ErrorCode> known_code(std::string_view text) {
  const auto found = std::ranges::find(engine::kErrorCodeTexts, text);
  if (found == std::end(engine::kErrorCodeTexts)) return std::nullopt;
  return static_cast<engine::ErrorCode>(found - std::begin(engine::kErrorCodeTexts));
}

// The service's own error object, when the body holds one.
std::optional<engine::ApiError> service_error(std::string_view body) {
  // Parsing without exceptions turns a malformed body into a discarded value, which is not an
  // object and so yields none.
  const nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  const auto error = value.find("error");
  if (error == value.end() || !error->is_object()) return std::nullopt;
  const auto code = error->find("code");
  const auto message = error->find("message");
  // Both fields must exist and be strings. Otherwise the generic status error below is used.
  if (code == error->end() || message == error->end() || !code->is_string() ||
      !message->is_string()) {
    return std::nullopt;
  }
  return engine::ApiError(
      known_code(code->get<std::string>()).value_or(engine::ErrorCode::ServerError),
      message->get<std::string>());
}

}  // namespace

std::expected<void, engine::ApiError> vendor_reply(
    const std::expected<netkit::HttpResponse, netkit::HttpError>& reply,
    const VendorCallTexts& texts) {
  if (!reply) {
    quor_core::log::warn(texts.log_target, texts.transport_failed,
                         {{"error", reply.error().message()}});
    return std::unexpected(
        engine::ApiError(engine::ErrorCode::NetworkError, std::string(texts.network_error)));
  }
  // Any 2xx reply is success without the body being read.
  if (reply->is_success()) return {};
  const std::string status = std::to_string(reply->status);
  // The body goes into the log only when the caller sets log_body.
  if (texts.log_body) {
    quor_core::log::warn(texts.log_target, texts.rejected,
                         {{"status", status}, {"body", reply->body}});
  } else {
    quor_core::log::warn(texts.log_target, texts.rejected, {{"status", status}});
  }
  // 429 is handled before the body is looked at, so an error object in a 429 reply is not passed
  // on.
  if (reply->status == 429) {
    return std::unexpected(
        engine::ApiError(engine::ErrorCode::RateLimited, std::string(texts.rate_limited)));
  }
  if (auto error = service_error(reply->body)) return std::unexpected(*std::move(error));
  // The template is a runtime text, hence fmt::runtime. With status 503, "{}" becomes "503".
  return std::unexpected(engine::ApiError(
      engine::ErrorCode::ServerError, fmt::format(fmt::runtime(texts.status_template), status)));
}

}  // namespace vantorium_desktop_lib
