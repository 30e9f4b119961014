#include "shell/test_store_host.h"

#include <charconv>

#include "netkit/url.h"

namespace vantorium_desktop_lib {

namespace {

// "http://<loopback host>:<port>" of a test's own server.
std::expected<std::string, ConfigError> loopback_origin(const std::string& origin,
                                                        ConfigError::Kind kind) {
  // Every failure carries the text as given, not a rebuilt form, as its subject.
  const auto invalid = [&](std::string reason) {
    return std::unexpected(ConfigError{kind, origin, std::move(reason)});
  };
  const auto url = netkit::parse_url(origin);
  if (!url) return invalid(url.error());
  // Never a real host: the variables only ever point at a test's own server.
  if (url->scheme != "http" || (url->host != "127.0.0.1" && url->host != "[::1]") || !url->port ||
      url->path != "/" || !url->query.empty() || origin.find_first_of("@#") != std::string::npos) {
    return invalid("must be http://127.0.0.1:<port>");
  }
  return "http://" + url->host + ":" + std::to_string(*url->port);
}

}  // namespace

std::expected<std::optional<std::string>, ConfigError> test_slack_base(
    const std::optional<std::string>& origin) {
  if (!origin) return std::nullopt;
  auto base = loopback_origin(*origin, ConfigError::Kind::InvalidTestSlackHost);
  if (!base) return std::unexpected(std::move(base.error()));
  return *std::move(base);
}

std::expected<double, ConfigError> test_wait_scale(const std::optional<std::string>& text) {
  if (!text) return 1.0;
  double scale = -1;
  const char* end = text->data() + text->size();
  // stop must reach the end of the text, so trailing characters such as "0.5x" or a space are
  // refused.
  const auto [stop, error] = std::from_chars(text->data(), end, scale);
  // A NaN fails both comparisons.
  if (error != std::errc() || stop != end || !(scale >= 0.0 && scale <= 1.0)) {
    return std::unexpected(ConfigError{ConfigError::Kind::InvalidTestWaitScale, *text,
                                       "must be a number from 0 to 1"});
  }
  return scale;
}

std::expected<engine::StoreEndpoints, ConfigError> test_store_endpoints(
    const std::optional<std::string>& origin) {
  if (!origin) return engine::StoreEndpoints{};
  const auto loopback = loopback_origin(*origin, ConfigError::Kind::InvalidTestStoreHost);
  if (!loopback) return std::unexpected(loopback.error());
  const std::string& base = *loopback;
  return engine::StoreEndpoints{.app_store_search_base = base + "/search-service",
                                .app_store_lookup_base = base,
                                .app_store_web_base = base + "/web",
                                .play_base = base + "/play"};
}

std::expected<engine::ConsoleEndpoints, ConfigError> test_console_endpoints(
    const std::optional<std::string>& origin) {
  if (!origin) return engine::ConsoleEndpoints{};
  // The consoles share the store variable's origin, so a bad value is reported as
  // InvalidTestStoreHost here as well.
  const auto loopback = loopback_origin(*origin, ConfigError::Kind::InvalidTestStoreHost);
  if (!loopback) return std::unexpected(loopback.error());
  const std::string& base = *loopback;
  return engine::ConsoleEndpoints{.app_store_connect_base = base + "/asc/",
                                  .play_developer_base = base + "/androidpublisher/v3/",
                                  .oauth_token_url = base + "/oauth2/token",
                                  .cloud_storage_base = base + "/storage/"};
}

}  // namespace vantorium_desktop_lib
