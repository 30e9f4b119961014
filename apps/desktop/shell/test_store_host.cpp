#include "shell/test_store_host.h"

#include "netkit/url.h"

namespace vantorium_desktop_lib {

std::expected<engine::StoreEndpoints, ConfigError> test_store_endpoints(
    const std::optional<std::string>& origin) {
  if (!origin) return engine::StoreEndpoints{};
  const auto invalid = [&](std::string reason) {
    return std::unexpected(
        ConfigError{ConfigError::Kind::InvalidTestStoreHost, *origin, std::move(reason)});
  };
  const auto url = netkit::parse_url(*origin);
  if (!url) return invalid(url.error());
  // Never a real host: the variable only ever points at a test's own server.
  if (url->scheme != "http" || (url->host != "127.0.0.1" && url->host != "[::1]") || !url->port ||
      url->path != "/" || !url->query.empty() || origin->find_first_of("@#") != std::string::npos) {
    return invalid("must be http://127.0.0.1:<port>");
  }
  const std::string base = "http://" + url->host + ":" + std::to_string(*url->port);
  return engine::StoreEndpoints{.app_store_search_base = base + "/search-service",
                                .app_store_lookup_base = base,
                                .app_store_web_base = base + "/web",
                                .play_base = base + "/play"};
}

}  // namespace vantorium_desktop_lib
