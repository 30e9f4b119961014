#pragma once

// What the host hands the engine besides its services; kept unchanged for
// the whole run.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace popularity {
class PopularityProvider;
}

namespace engine {

// Other base addresses for the developer-console clients (test servers);
// absent means the clients' own endpoints. The desktop program gives none.
struct ConsoleEndpoints {
  std::optional<std::string> app_store_connect_base;
  std::optional<std::string> play_developer_base;
  std::optional<std::string> oauth_token_url;
  std::optional<std::string> cloud_storage_base;
};

// Other base addresses for the public store clients (test servers), each an
// origin without a trailing slash; absent means the stores' own hosts. The
// desktop program gives none.
struct StoreEndpoints {
  std::optional<std::string> app_store_search_base;  // App Store search web service
  std::optional<std::string> app_store_lookup_base;  // iTunes lookup and search
  std::optional<std::string> app_store_web_base;     // App Store product pages
  std::optional<std::string> play_base;              // Google Play web pages
};

// Another OAuth token endpoint and API base for an advertising platform's
// client (test servers); the two replace the platform's own together.
struct AdPlatformEndpoints {
  std::string token_url;
  std::string api_base_url;
};

struct EngineConfig {
  std::filesystem::path data_dir;  // exports go below it
  ConsoleEndpoints console_endpoints;
  StoreEndpoints store_endpoints;
  std::optional<std::filesystem::path> home_dir;         // locates AI clients' config files
  std::optional<std::filesystem::path> mcp_bridge_path;  // the bridge shipped beside the program
  std::chrono::milliseconds scheduler_tick = std::chrono::seconds(600);
  // The longest the job pump sleeps when nothing wakes it.
  std::chrono::milliseconds job_pump_poll = std::chrono::seconds(1);
  // How long an agent's publish waits for the user's answer.
  std::chrono::milliseconds publish_confirm_timeout = std::chrono::seconds(120);
  double throttle_pause_scale = 1.0;  // factor on every throttle pause of a job
  // Popularity sources every rebuild of the registry adds after the
  // connected ones (test doubles); the desktop program gives none.
  std::vector<std::shared_ptr<const popularity::PopularityProvider>> popularity_providers;
  // Absent: Google's own. The desktop program gives none.
  std::optional<AdPlatformEndpoints> google_ads_endpoints;
  // Absent: Apple's own. The desktop program gives none.
  std::optional<AdPlatformEndpoints> apple_ads_endpoints;
  // An origin that takes the Slack webhooks' posts in place of Slack (test
  // servers); the webhook's path is kept. The desktop program gives none.
  std::optional<std::string> slack_base_url;
};

}  // namespace engine
