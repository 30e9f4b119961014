/*
 * Checks how engine-host turns command-line arguments into HostOptions. One test reads a full
 * argument list and then the bare minimum, comparing field by field. The other feeds malformed
 * lists and compares the whole std::expected result with the exact error text. The optional
 * advertising endpoints are checked as optional groups that must be present before their fields
 * are read.
 */
#include "tools/engine-host/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine_host {
namespace {

// Takes string views so each test can write a braced list of literals, and returns either the
// parsed options or the error message.
std::expected<HostOptions, std::string> parse(std::vector<std::string_view> args) {
  return parse_options(args);
}

TEST(EngineHostOptions, ReadsEveryOption) {
  auto options = parse({"--data-dir",
                        "/d",
                        "--apple-search-base",
                        "http://127.0.0.1:1",
                        "--apple-lookup-base",
                        "http://127.0.0.1:2",
                        "--apple-web-base",
                        "http://127.0.0.1:3",
                        "--play-base",
                        "http://127.0.0.1:4",
                        "--throttle-pause-scale",
                        "0.001",
                        "--pace-scale",
                        "0",
                        "--credential-store",
                        "keyring",
                        "--google-ads-token-url",
                        "http://127.0.0.1:5/token",
                        "--google-ads-api-base",
                        "http://127.0.0.1:5",
                        "--apple-ads-api-base",
                        "http://127.0.0.1:6/v1",
                        "--apple-ads-token-url",
                        "http://127.0.0.1:6/token"});
  // The streamed options.error() is only evaluated when the assertion fails, so a parse failure
  // shows its own message instead of a bare false.
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->data_dir, "/d");
  EXPECT_EQ(options->store_endpoints.app_store_search_base, "http://127.0.0.1:1");
  EXPECT_EQ(options->store_endpoints.app_store_lookup_base, "http://127.0.0.1:2");
  EXPECT_EQ(options->store_endpoints.app_store_web_base, "http://127.0.0.1:3");
  EXPECT_EQ(options->store_endpoints.play_base, "http://127.0.0.1:4");
  EXPECT_EQ(options->throttle_pause_scale, 0.001);
  EXPECT_EQ(options->pace_scale, 0.0);
  // The value keyring turns into a boolean rather than being stored as text; the error cases below
  // show that memory is the only other accepted value.
  EXPECT_TRUE(options->keyring);
  ASSERT_TRUE(options->google_ads_endpoints);
  EXPECT_EQ(options->google_ads_endpoints->token_url, "http://127.0.0.1:5/token");
  EXPECT_EQ(options->google_ads_endpoints->api_base_url, "http://127.0.0.1:5");
  ASSERT_TRUE(options->apple_ads_endpoints);
  EXPECT_EQ(options->apple_ads_endpoints->token_url, "http://127.0.0.1:6/token");
  EXPECT_EQ(options->apple_ads_endpoints->api_base_url, "http://127.0.0.1:6/v1");

  // With only --data-dir given, both scales fall back to 1.0, the store bases stay absent, the
  // credential store is not the keyring and neither advertising endpoint group exists.
  auto defaults = parse({"--data-dir", "/d"});
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->store_endpoints.play_base, std::nullopt);
  EXPECT_EQ(defaults->throttle_pause_scale, 1.0);
  EXPECT_EQ(defaults->pace_scale, 1.0);
  EXPECT_FALSE(defaults->keyring);
  EXPECT_EQ(defaults->google_ads_endpoints, std::nullopt);
  EXPECT_EQ(defaults->apple_ads_endpoints, std::nullopt);
}

TEST(EngineHostOptions, SaysWhatIsWrong) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  // Each case pairs an argument list with the exact expected message: inf is refused as a scale
  // just like -1, and giving only one half of an advertising endpoint pair is an error for both
  // platforms.
  const std::vector<Case> cases = {
      {{}, "--data-dir is required"},
      {{"--data-dir"}, "--data-dir wants a value"},
      {{"--data-dir", "/d", "--port", "1"}, "unknown option \"--port\""},
      {{"--data-dir", "/d", "--throttle-pause-scale", "-1"},
       "--throttle-pause-scale wants a number of 0 or more, not \"-1\""},
      {{"--data-dir", "/d", "--throttle-pause-scale", "inf"},
       "--throttle-pause-scale wants a number of 0 or more, not \"inf\""},
      {{"--data-dir", "/d", "--pace-scale", "fast"},
       "--pace-scale wants a number of 0 or more, not \"fast\""},
      {{"--data-dir", "/d", "--credential-store", "file"},
       "--credential-store wants memory or keyring, not \"file\""},
      {{"--data-dir", "/d", "--google-ads-api-base", "http://127.0.0.1:5"},
       "--google-ads-token-url and --google-ads-api-base go together"},
      {{"--data-dir", "/d", "--apple-ads-token-url", "http://127.0.0.1:6/token"},
       "--apple-ads-token-url and --apple-ads-api-base go together"},
  };
  // Comparing against std::unexpected fails a case that wrongly parses as well as one whose
  // message differs.
  for (const Case& c : cases) EXPECT_EQ(parse(c.args), std::unexpected(c.error));
}

}  // namespace
}  // namespace engine_host
