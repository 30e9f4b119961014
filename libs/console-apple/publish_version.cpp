/*
 * Runs the App Store publish of a set of listings. It checks all of them offline, settles the App
 * Store version, then reads the app, its app infos and the localizations once into an
 * AscPublishContext. Each checked listing then goes to publish_app_store_listing in order. Any
 * failure up to and including the localization reads returns the error; failures of single locales
 * live in the returned changes.
 */
#include "console-apple/publish_version.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "console-apple/paths.h"
#include "console-apple/reads.h"
#include "console-apple/request.h"
#include "console-apple/versions.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace console_apple {
namespace {

using quor_core::utf8::trim_white_space;

AppleConsoleError refused_input(std::string message) {
  return AppleConsoleError::InvalidInput{std::move(message)};
}

// One field's limit: a member pointer into Listing, the name shown in the message, the maximum,
// and whether the length is counted in bytes rather than UTF-8 characters.
struct FieldLimit {
  std::optional<std::string> quor_core::Listing::*field;
  std::string_view name;
  std::size_t limit;
  bool bytes;
};

// Checked in this order, so only the first field over its limit is reported.
constexpr FieldLimit kLimits[] = {
    {&quor_core::Listing::title, "Title", 30, false},
    {&quor_core::Listing::subtitle, "Subtitle", 30, false},
    {&quor_core::Listing::keywords, "Keywords", 100, true},
    {&quor_core::Listing::promotional_text, "PromotionalText", 170, false},
    {&quor_core::Listing::description, "Description", 4000, false},
};

bool is_locale_text(std::string_view locale) {
  return !locale.empty() && std::ranges::all_of(locale, [](char c) {
    return quor_core::is_ascii_alnum(c) || c == '-';
  });
}

// The listings as they go out: short descriptions dropped, with a warning
// each.
std::expected<std::vector<quor_core::Listing>, AppleConsoleError> checked_listings(
    const std::vector<quor_core::Listing>& listings, std::vector<std::string>& warnings) {
  // Lower-cased trimmed locales, so "en-US" and "en-us" count as a duplicate.
  std::set<std::string> seen;
  std::vector<quor_core::Listing> out;
  for (const quor_core::Listing& listing : listings) {
    // Trimmed for the checks and messages only; the copy sent keeps the untrimmed locale, and
    // publish_app_store_listing trims it again.
    const std::string locale(trim_white_space(listing.locale));
    if (!is_locale_text(locale)) {
      // The message shows the locale as given, untrimmed.
      return std::unexpected(refused_input("invalid locale '" + listing.locale + "'"));
    }
    if (!seen.insert(quor_core::ascii_lower(locale)).second) {
      return std::unexpected(refused_input("duplicate locale '" + locale + "'"));
    }
    for (const FieldLimit& limit : kLimits) {
      const auto& text = listing.*limit.field;
      if (!text) continue;
      // Example: keywords of 101 bytes fail; a title of 30 multibyte characters passes, though it
      // is longer than 30 bytes.
      const std::size_t length = limit.bytes ? text->size() : quor_core::utf8::count_chars(*text);
      if (length > limit.limit) {
        return std::unexpected(refused_input(locale + ": " + std::string(limit.name) + " is " +
                                             std::to_string(length) +
                                             (limit.bytes ? " bytes" : " characters") + " (limit " +
                                             std::to_string(limit.limit) + ")"));
      }
    }
    // A copy, so the caller's listing keeps its short description.
    quor_core::Listing sent = listing;
    if (sent.short_description) {
      warnings.push_back(locale + ": short description is a Google Play field and was ignored");
      sent.short_description.reset();
    }
    out.push_back(std::move(sent));
  }
  return out;
}

std::expected<AscApp, AppleConsoleError> read_app(const AscClient& client, std::string_view app_id,
                                                  std::stop_token stop) {
  TRY(check_asc_resource_id(app_id));
  const std::string url = TRY(join_asc_path(client.base_url(), "v1/apps/" + std::string(app_id)));
  nlohmann::json answer =
      TRY(send_asc_request(client, netkit::HttpMethod::Get, url, nullptr, std::move(stop)));
  return parse_asc_app(TRY(single_resource_data(std::move(answer))));
}

}  // namespace

std::expected<AppStorePublishResult, AppleConsoleError> publish_app_store_version(
    const AscClient& client, std::string_view app_id, std::string_view version_string,
    AscPlatform platform, const std::vector<quor_core::Listing>& listings, std::stop_token stop) {
  // Checked first, before any listing is looked at.
  if (!parse_version_parts(version_string)) {
    return std::unexpected(
        refused_input("invalid version string '" + std::string(version_string) + "'"));
  }
  AppStorePublishResult result;
  const auto sent = TRY(checked_listings(listings, result.warnings));
  // The version is settled before anything else is read, so its id is known for the localization
  // list.
  result.version = TRY(ensure_store_version(client, app_id, version_string, platform, stop));
  const AscApp app = TRY(read_app(client, app_id, stop));

  AscPublishContext context;
  context.version_id = result.version.version.id;
  context.primary_locale = app.primary_locale;
  const auto infos = TRY(list_app_infos(client, app_id, stop));
  // Without an editable app info, both editable_app_info and app_info_localizations stay empty,
  // and each locale reports its name/subtitle changes as an error.
  if (const AppInfo* editable = find_editable_app_info(infos)) {
    context.editable_app_info = *editable;
    context.app_info_localizations = TRY(list_app_info_localizations(client, editable->id, stop));
  }
  context.version_localizations = TRY(list_version_localizations(client, context.version_id, stop));
  for (const quor_core::Listing& listing : sent) {
    // Every locale sees the same context; localizations created by earlier locales are not added
    // to it.
    result.locales.push_back(publish_app_store_listing(client, context, listing, stop));
  }
  return result;
}

}  // namespace console_apple
