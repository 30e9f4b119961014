/*
 * Turns the host's command line into HostOptions. parse_options reads the arguments as name and
 * value pairs and hands each value to a typed reader, to a store or console URL slot, or to the
 * half-filled advertising pairs held in GivenAdEndpoints. Only after the loop does it require a
 * data folder and let set_ad_endpoints move each complete pair into HostOptions through the member
 * pointers of kAdPlatformOptions. The first problem found ends the parse as a sentence naming the
 * option and the value.
 */
#include "tools/engine-host/options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>

namespace engine_host {
namespace {

// Example: "0.5" gives 0.5 and "0" gives 0, while "inf", "nan", "-1", "1x" and an empty value are
// all refused.
std::expected<double, std::string> read_scale(std::string_view text) {
  double scale = 0;
  // from_chars takes no leading whitespace or '+', so " 1" and "+1" fail here too.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
  // The end check refuses trailing text that from_chars would leave unread, and isfinite refuses
  // the infinities and NaN that it parses from words such as "inf".
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(scale) ||
      scale < 0) {
    return std::unexpected(
        fmt::format("--throttle-pause-scale wants a number of 0 or more, not \"{}\"", text));
  }
  return scale;
}

// The match is exact and case-sensitive, so "Approve" is an unknown answer.
std::expected<PublishAnswerMode, std::string> read_publish_answer(std::string_view text) {
  if (text == "approve") return PublishAnswerMode::Approve;
  if (text == "refuse") return PublishAnswerMode::Refuse;
  if (text == "none") return PublishAnswerMode::None;
  return std::unexpected(
      fmt::format("--publish-answer wants approve, refuse or none, not \"{}\"", text));
}

std::expected<std::chrono::milliseconds, std::string> read_millis(std::string_view text) {
  std::int64_t millis = 0;
  // A value too large for int64 sets result_out_of_range and is refused with the same message as
  // text that is not a number.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), millis);
  if (error != std::errc() || end != text.data() + text.size() || millis < 0) {
    return std::unexpected(fmt::format(
        "--publish-confirm-timeout-ms wants a whole number of 0 or more, not \"{}\"", text));
  }
  return std::chrono::milliseconds(millis);
}

// Where the value of `name` goes; nothing for an unknown option.
std::optional<std::string>* url_slot(HostOptions& options, std::string_view name) {
  // Each slot is a std::optional inside `options`, so an option given twice keeps its last value.
  engine::StoreEndpoints& endpoints = options.store_endpoints;
  if (name == "--apple-search-base") return &endpoints.app_store_search_base;
  if (name == "--apple-lookup-base") return &endpoints.app_store_lookup_base;
  if (name == "--apple-web-base") return &endpoints.app_store_web_base;
  if (name == "--play-base") return &endpoints.play_base;
  engine::ConsoleEndpoints& consoles = options.console_endpoints;
  if (name == "--asc-base") return &consoles.app_store_connect_base;
  if (name == "--play-api-base") return &consoles.play_developer_base;
  if (name == "--oauth-token-url") return &consoles.oauth_token_url;
  if (name == "--cloud-storage-base") return &consoles.cloud_storage_base;
  // parse_options tries this before ad_endpoint_slot, and none of these names starts with an
  // advertising prefix, so the two never compete.
  return nullptr;
}

// The token endpoint and API base of an advertising platform's client, as
// the options "<prefix>-token-url" and "<prefix>-api-base".
struct AdPlatformOption {
  std::string_view prefix;
  // A pointer to the HostOptions member that receives this platform's endpoints once both halves
  // are given.
  std::optional<engine::AdPlatformEndpoints> HostOptions::*endpoints;
};

// The index of each entry is also its index in GivenAdEndpoints, which ad_endpoint_slot and
// set_ad_endpoints both rely on.
constexpr AdPlatformOption kAdPlatformOptions[] = {
    {"--apple-ads", &HostOptions::apple_ads_endpoints},
    {"--google-ads", &HostOptions::google_ads_endpoints},
};

// What was given of each platform's pair, in kAdPlatformOptions' order.
struct GivenEndpoints {
  std::optional<std::string> token_url;
  std::optional<std::string> api_base_url;
};
using GivenAdEndpoints = std::array<GivenEndpoints, std::size(kAdPlatformOptions)>;

// Where the value of `name` goes when it is an advertising platform's
// endpoint; nothing otherwise.
std::optional<std::string>* ad_endpoint_slot(GivenAdEndpoints& given, std::string_view name) {
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string_view prefix = kAdPlatformOptions[i].prefix;
    // A name must carry the whole prefix and then exactly one of the two suffixes, so
    // "--apple-ads-token" or "--apple-adsx-token-url" falls through to nullptr.
    if (!name.starts_with(prefix)) continue;
    const std::string_view rest = name.substr(prefix.size());
    if (rest == "-token-url") return &given[i].token_url;
    if (rest == "-api-base") return &given[i].api_base_url;
  }
  return nullptr;
}

std::expected<void, std::string> set_ad_endpoints(HostOptions& options,
                                                  const GivenAdEndpoints& given) {
  for (std::size_t i = 0; i < given.size(); ++i) {
    const auto& [token_url, api_base_url] = given[i];
    const std::string_view prefix = kAdPlatformOptions[i].prefix;
    // Example: only --google-ads-token-url given makes "--google-ads-token-url and
    // --google-ads-api-base go together"; checking stops at the first incomplete platform.
    if (token_url.has_value() != api_base_url.has_value()) {
      return std::unexpected(fmt::format("{0}-token-url and {0}-api-base go together", prefix));
    }
    // A platform with neither half keeps its member empty, which HostOptions treats as the
    // platform's own endpoints.
    if (token_url) {
      options.*kAdPlatformOptions[i].endpoints =
          engine::AdPlatformEndpoints{*token_url, *api_base_url};
    }
  }
  return {};
}

}  // namespace

std::expected<HostOptions, std::string> parse_options(std::span<const std::string_view> args) {
  HostOptions options;
  GivenAdEndpoints given_ad_endpoints;
  // The step of two makes every even index a name and every odd index its value, so a value is
  // never read as a name.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string_view name = args[i];
    // An odd count of arguments stops on the last name, e.g. {"--data-dir"} gives "--data-dir
    // wants a value".
    if (i + 1 == args.size()) return std::unexpected(fmt::format("{} wants a value", name));
    const std::string_view value = args[i + 1];
    // A later --data-dir overrides an earlier one, as every repeated option does.
    if (name == "--data-dir") {
      options.data_dir = value;
    } else if (name == "--throttle-pause-scale") {
      auto scale = read_scale(value);
      if (!scale) return std::unexpected(scale.error());
      options.throttle_pause_scale = *scale;
    } else if (name == "--publish-answer") {
      auto answer = read_publish_answer(value);
      if (!answer) return std::unexpected(answer.error());
      options.publish_answer = *answer;
    } else if (name == "--publish-confirm-timeout-ms") {
      auto millis = read_millis(value);
      if (!millis) return std::unexpected(millis.error());
      options.publish_confirm_timeout = *millis;
    } else if (auto* slot = url_slot(options, name)) {
      *slot = std::string(value);
    } else if (auto* ad_slot = ad_endpoint_slot(given_ad_endpoints, name)) {
      *ad_slot = std::string(value);
    } else {
      // Any option outside the lists above ends the parse at once, before later arguments are
      // looked at.
      return std::unexpected(fmt::format("unknown option \"{}\"", name));
    }
  }
  // This runs after the loop, so a bad value anywhere is reported before a missing data folder; an
  // empty value counts as missing.
  if (options.data_dir.empty()) return std::unexpected("--data-dir is required");
  // The advertising pairs are checked last because their halves may come in any order and far
  // apart on the line.
  if (auto set = set_ad_endpoints(options, given_ad_endpoints); !set) {
    return std::unexpected(set.error());
  }
  return options;
}

}  // namespace engine_host
