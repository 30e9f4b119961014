#pragma once

// The command line of the engine host:
//
//   engine-host --data-dir DIR [--apple-search-base URL]
//               [--apple-lookup-base URL] [--apple-web-base URL]
//               [--play-base URL] [--throttle-pause-scale X]
//               [--apple-ads-token-url URL --apple-ads-api-base URL]
//               [--google-ads-token-url URL --google-ads-api-base URL]
//               [--asc-base URL] [--play-api-base URL] [--oauth-token-url URL]
//               [--cloud-storage-base URL] [--publish-answer approve|refuse|none]
//               [--publish-confirm-timeout-ms N]
#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/engine_config.h"

namespace engine_host {

inline constexpr std::string_view kUsage =
    "usage: engine-host --data-dir DIR [--apple-search-base URL] [--apple-lookup-base URL] "
    "[--apple-web-base URL] [--play-base URL] [--throttle-pause-scale X] "
    "[--apple-ads-token-url URL --apple-ads-api-base URL] "
    "[--google-ads-token-url URL --google-ads-api-base URL] "
    "[--asc-base URL] [--play-api-base URL] [--oauth-token-url URL] [--cloud-storage-base URL] "
    "[--publish-answer approve|refuse|none] [--publish-confirm-timeout-ms N]";

// How the headless host answers an agent's publish: as the engine's default
// host (refuse), approving at once, or never (the engine's time-out ends
// the wait).
enum class PublishAnswerMode { Refuse, Approve, None };

struct HostOptions {
  std::filesystem::path data_dir;
  engine::StoreEndpoints store_endpoints;  // the stores' own hosts where absent
  double throttle_pause_scale = 1.0;
  // Each given whole or not at all: the platform's own where absent.
  std::optional<engine::AdPlatformEndpoints> apple_ads_endpoints;
  std::optional<engine::AdPlatformEndpoints> google_ads_endpoints;
  engine::ConsoleEndpoints console_endpoints;  // the consoles' own where absent
  PublishAnswerMode publish_answer = PublishAnswerMode::Refuse;
  std::optional<std::chrono::milliseconds> publish_confirm_timeout;
};

// The options of `args` (the program name left out), or what is wrong with
// them.
std::expected<HostOptions, std::string> parse_options(std::span<const std::string_view> args);

}  // namespace engine_host
