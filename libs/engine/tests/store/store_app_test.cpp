/*
 * Tests the filters that decide which store links an app card may carry. sanitize_icon_url returns
 * either a normalized https URL or nullopt. is_allowed_store_host decides whether a host belongs
 * to a listed store domain. from_store_app applies these checks to a card's links before
 * app_summary_command_json writes the card in its declared AppSummary shape, with the rating
 * rounded to one decimal place.
 */
#include "engine/store/store_app.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/api_decl_json.h"

namespace engine {
namespace {

// One sanitizer input and its expected result; nullopt means the input must be refused.
struct UrlCase {
  std::string text;
  std::optional<std::string> sanitized;
};

// Accepted cases show the normalization: scheme and host are lowercased, the path keeps its case,
// and an empty path becomes "/" even before a query. Queries, fragments and percent escapes pass
// unchanged. Refused inputs include plain http, any userinfo (even empty), any explicit port (even
// empty or 443), and numeric or bracketed addresses. Also refused are hosts that merely contain an
// allowed name, escaped or non-ASCII hosts, trailing or doubled dots, and text a browser would
// rewrite first.
TEST(SanitizeIconUrl, PassesPlainHttpsUrlsOnStoreHostsOnly) {
  const std::vector<UrlCase> cases = {
      {"https://is1-ssl.mzstatic.com/image/thumb/a/512x512bb.jpg",
       "https://is1-ssl.mzstatic.com/image/thumb/a/512x512bb.jpg"},
      {"HTTPS://IS1-SSL.MZSTATIC.COM/Image/A.png", "https://is1-ssl.mzstatic.com/Image/A.png"},
      {"https://play.google.com/store/apps/details?id=com.x&hl=en#top",
       "https://play.google.com/store/apps/details?id=com.x&hl=en#top"},
      {"https://play-lh.googleusercontent.com/abc=w240-h480-rw",
       "https://play-lh.googleusercontent.com/abc=w240-h480-rw"},
      {"https://www.gstatic.com/a%20b.png", "https://www.gstatic.com/a%20b.png"},
      {"https://apple.com", "https://apple.com/"},
      {"https://apps.apple.com?x=1", "https://apps.apple.com/?x=1"},
      // Scheme, credentials, port.
      {"http://apps.apple.com/x", std::nullopt},
      {"javascript:alert(1)//apple.com", std::nullopt},
      {"https:apps.apple.com/x", std::nullopt},
      {"https:/apps.apple.com/x", std::nullopt},
      {"https://user@apps.apple.com/x", std::nullopt},
      {"https://user:pw@apps.apple.com/x", std::nullopt},
      {"https://@apps.apple.com/x", std::nullopt},
      {"https://apps.apple.com:443/x", std::nullopt},
      {"https://apps.apple.com:/x", std::nullopt},
      // Addresses and look-alike hosts.
      {"https://17.253.144.10/x", std::nullopt},
      {"https://0x11fd900a/x", std::nullopt},
      {"https://[::1]/x", std::nullopt},
      {"https://evilapple.com/x", std::nullopt},
      {"https://apple.com.evil.com/x", std::nullopt},
      {"https://evil.com/apps.apple.com/x", std::nullopt},
      {"https://evil.com?.apple.com", std::nullopt},
      {"https://evil.com#.apple.com", std::nullopt},
      {"https://evil.com\\@apps.apple.com/", std::nullopt},
      {"https://apps.apple.com\\.evil.com/", std::nullopt},
      {"https://apps.apple.com%2F@evil.com/", std::nullopt},
      {"https://%61pps.apple.com/", std::nullopt},
      {"https://apps.apple.com./x", std::nullopt},
      {"https://apps..apple.com/x", std::nullopt},
      {"https://xn--pple-43d.com/x", std::nullopt},
      {"https://\xef\xbd\x81pple.com/x", std::nullopt},
      // What a browser would clean up first.
      {" https://apps.apple.com/x", std::nullopt},
      {"https://apps.apple.com/a b", std::nullopt},
      {"https://apps.apple.com/x\n", std::nullopt},
      {"https://apps.apple.com/a/../b", std::nullopt},
      {"https://apps.apple.com/a/%2E%2e/b", std::nullopt},
      {"https://apps.apple.com/%zz", std::nullopt},
      {"https://apps.apple.com/\"><script>", std::nullopt},
      {"", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const UrlCase& c : cases) {
    // Each failure names its input, so one bad case among many can be found.
    EXPECT_EQ(sanitize_icon_url(c.text), c.sanitized) << c.text;
  }
}

// Only the domain itself, or a subdomain joined to it at a dot, passes, in any letter case.
// "xapple.com" and "notgoogle.com" end in an allowed name but not at a dot, so they fail.
TEST(SanitizeIconUrl, AllowsTheStoreDomainsAndTheirSubdomainsAtADot) {
  for (const char* host : {"apple.com", "APPS.Apple.com", "google.com", "mzstatic.com",
                           "is5-ssl.mzstatic.com", "gstatic.com", "lh3.googleusercontent.com"}) {
    EXPECT_TRUE(is_allowed_store_host(host)) << host;
  }
  for (const char* host : {"", "com", "xapple.com", "apple.com.evil", "notgoogle.com",
                           "googleusercontent.com.evil", "mzstatic.co", ".evil"}) {
    EXPECT_FALSE(is_allowed_store_host(host)) << host;
  }
}

TEST(StoreApp, ACardKeepsOnlyItsAllowedLinksAndIsSentAsDeclared) {
  quor_core::AppSummary app;
  app.store = quor_core::Store::Google;
  app.id = "com.example";
  app.name = "Example";
  // The icon is plain http, so from_store_app drops it rather than upgrading its scheme.
  app.icon_url = "http://play-lh.googleusercontent.com/icon";
  app.store_url = "https://PLAY.google.com/store/apps/details?id=com.example";
  app.rating = 4.66f;

  // Only the two links go through the checks; the store URL comes back with its host lowercased.
  const quor_core::AppSummary sent = from_store_app(app);
  EXPECT_EQ(sent.icon_url, std::nullopt);
  EXPECT_EQ(sent.store_url, "https://play.google.com/store/apps/details?id=com.example");
  EXPECT_EQ(sent.name, app.name);

  const nlohmann::json json = quor_core::app_summary_command_json(sent);
  EXPECT_TRUE(api::matches_declaration("AppSummary", json));
  EXPECT_EQ(json["rating"], 4.7);
  // A dropped icon is written as JSON null, not left out.
  EXPECT_EQ(json["iconUrl"], nullptr);
  // The same card is sent again with other ratings: 4.25f is written as 4.3, 0.0f as 0.0, 0.1f as
  // exactly 0.1 despite its float error, and a missing rating as null.
  for (const auto& [rating, written] : std::vector<std::pair<std::optional<float>, nlohmann::json>>{
           {4.25f, 4.3}, {0.0f, 0.0}, {0.1f, 0.1}, {std::nullopt, nullptr}}) {
    app.rating = rating;
    EXPECT_EQ(quor_core::app_summary_command_json(from_store_app(app))["rating"], written);
  }
}

}  // namespace
}  // namespace engine
