#include "tools/engine-host/options.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>

namespace engine_host {
namespace {

std::expected<double, std::string> read_scale(std::string_view text) {
  double scale = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(scale) ||
      scale < 0) {
    return std::unexpected(
        fmt::format("--throttle-pause-scale wants a number of 0 or more, not \"{}\"", text));
  }
  return scale;
}

// Where the value of `name` goes; nothing for an unknown option.
std::optional<std::string>* url_slot(HostOptions& options, std::string_view name) {
  engine::StoreEndpoints& endpoints = options.store_endpoints;
  if (name == "--apple-search-base") return &endpoints.app_store_search_base;
  if (name == "--apple-lookup-base") return &endpoints.app_store_lookup_base;
  if (name == "--apple-web-base") return &endpoints.app_store_web_base;
  if (name == "--play-base") return &endpoints.play_base;
  return nullptr;
}

}  // namespace

std::expected<HostOptions, std::string> parse_options(std::span<const std::string_view> args) {
  HostOptions options;
  std::optional<std::string> google_ads_token_url;
  std::optional<std::string> google_ads_api_base;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string_view name = args[i];
    if (i + 1 == args.size()) return std::unexpected(fmt::format("{} wants a value", name));
    const std::string_view value = args[i + 1];
    if (name == "--data-dir") {
      options.data_dir = value;
    } else if (name == "--throttle-pause-scale") {
      auto scale = read_scale(value);
      if (!scale) return std::unexpected(scale.error());
      options.throttle_pause_scale = *scale;
    } else if (name == "--google-ads-token-url") {
      google_ads_token_url = value;
    } else if (name == "--google-ads-api-base") {
      google_ads_api_base = value;
    } else if (auto* slot = url_slot(options, name)) {
      *slot = std::string(value);
    } else {
      return std::unexpected(fmt::format("unknown option \"{}\"", name));
    }
  }
  if (options.data_dir.empty()) return std::unexpected("--data-dir is required");
  if (google_ads_token_url.has_value() != google_ads_api_base.has_value()) {
    return std::unexpected("--google-ads-token-url and --google-ads-api-base go together");
  }
  if (google_ads_token_url) {
    options.google_ads_endpoints = {*google_ads_token_url, *google_ads_api_base};
  }
  return options;
}

}  // namespace engine_host
