/*
 * Builds the shell's three HTTP clients of the vendor's service: feedback, alert e-mail and the
 * update check. For each, a path is appended to the configured server URL and parsed, and an
 * HttpClient is made with the "Vantorium/<version>" user agent, the configured proxy, a
 * per-request timeout and a body size limit. build_service_clients stops at the first failure
 * through TRY and hands back that failure's text.
 */
#include "shell/host/service_clients.h"

#include <chrono>

#include "netkit/url.h"
#include "quor-core/try.h"
#include "shell/commands/app_info.h"
#include "shell/host/linux_updater.h"
#include "shell/manifest.h"

namespace vantorium_desktop_lib {
namespace {

// max_body_bytes defaults to 0 and goes into HttpConfig unchanged for feedback and alert e-mail;
// only the update client passes a cap.
std::expected<ServiceClient, std::string> build_client(const StartupConfig& config,
                                                       std::string_view purpose,
                                                       std::string_view path,
                                                       std::chrono::seconds timeout,
                                                       std::size_t max_body_bytes = 0) {
  // The base URL always ends with "/": the path goes below it.
  std::string endpoint = config.server_url + std::string(path);
  auto url = netkit::parse_url(endpoint);
  // The purpose names the failing client, giving texts such as "update endpoint: <parser's
  // error>".
  if (!url) return std::unexpected(std::string(purpose) + " endpoint: " + url.error());
  netkit::HttpConfig http;
  http.user_agent = "Vantorium/" + std::string(manifest::kVersion);
  http.proxy = config.proxy;
  http.request_timeout = timeout;
  http.max_body_bytes = max_body_bytes;
  auto client = netkit::HttpClient::build(std::move(http));
  if (!client) return std::unexpected("http client: " + client.error().message());
  // The stored endpoint is the parser's text of the URL, not the joined string.
  return ServiceClient{.endpoint = std::move(url->text), .client = *std::move(client)};
}

}  // namespace

std::expected<ServiceClients, std::string> build_service_clients(const StartupConfig& config) {
  auto feedback = TRY(build_client(config, "feedback", "v1/feedback", std::chrono::seconds(60)));
  auto alert_email =
      TRY(build_client(config, "alert email", "v1/alerts/email", std::chrono::seconds(30)));
  const std::string_view platform = commands::build_platform();
  // The platform text is split at its first '-': "a-b" gives "a" then "b". Without a '-', find
  // returns npos, so substr(0, npos) and substr(npos + 1), which is substr(0), both yield the
  // whole text.
  const std::string check =
      fill_update_endpoint(manifest::kUpdaterEndpoint, platform.substr(0, platform.find('-')),
                           platform.substr(platform.find('-') + 1), manifest::kVersion);
  // Update replies may be as large as an update package, so the client's body cap is
  // kMaxUpdatePackageBytes.
  auto updates =
      TRY(build_client(config, "update", check, std::chrono::seconds(30), kMaxUpdatePackageBytes));
  return ServiceClients{.feedback = std::move(feedback),
                        .alert_email = std::move(alert_email),
                        .updates = std::move(updates)};
}

}  // namespace vantorium_desktop_lib
