/*
 * Builds the advertising clients' HTTP client from fixed settings. When that build fails, it falls
 * back to a default-configured client, and it returns a Network error only when both builds fail.
 */
#include "popularity/http/http_client.h"

#include <chrono>

namespace popularity::http {
namespace {

netkit::HttpConfig popularity_http_config() {
  netkit::HttpConfig config;
  config.user_agent = "Vantorium-popularity/0.1.2";
  config.request_timeout = std::chrono::seconds(60);
  config.connect_timeout = std::chrono::seconds(15);
  config.max_body_bytes = netkit::kMaxReplyBytes;
  return config;
}

}  // namespace

std::expected<netkit::HttpClient, PopularityError> popularity_http_client() {
  if (auto client = netkit::HttpClient::build(popularity_http_config())) return *std::move(client);
  // The fallback gets none of the settings made above: user agent, timeouts or body cap.
  if (auto fallback = netkit::HttpClient::build({})) return *std::move(fallback);
  return std::unexpected(PopularityError::Network{"request failed"});
}

}  // namespace popularity::http
