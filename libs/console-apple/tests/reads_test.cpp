/*
 * Checks the read side of the App Store Connect client: joining paths under the base URL, the
 * resource id check, parsing of resources and single-resource answers, paged listing against
 * FakeAsc, and the merge of app info and version localizations into one Listing per locale. Bad
 * ids are refused before any request is sent, and a list holding one unreadable resource fails as
 * a whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console-apple/paths.h"
#include "console-apple/reads.h"
#include "console-apple/resources.h"
#include "libs/console-apple/tests/fake_asc.h"

namespace console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;
using testing::page;
using testing::resource;

TEST(AscPaths, JoinBelowTheBaseAndIdsStayWithinOneSegment) {
  const std::string base = "http://127.0.0.1:9/asc/";
  // With none, one or two leading slashes the path lands below /asc/ rather than replacing the
  // base's path.
  for (const std::string path :
       {"v1/apps?limit=200", "/v1/apps?limit=200", "//v1/apps?limit=200"}) {
    EXPECT_EQ(join_asc_path(base, path).value_or(""), "http://127.0.0.1:9/asc/v1/apps?limit=200")
        << path;
  }
  // An absolute URL, such as a next link, is returned unchanged.
  EXPECT_EQ(join_asc_path(base, "https://elsewhere.example/v1/x").value_or(""),
            "https://elsewhere.example/v1/x");
  // rfind at position 0 tests only the prefix; the parser's own detail after it is not compared.
  EXPECT_EQ(join_asc_path(base, "http://[::1")
                .error()
                .message()
                .rfind("invalid input: bad path 'http://[::1': ", 0),
            0u);

  // Letters, digits and hyphens pass; empty ids, separators, white space, non-ASCII bytes and dots
  // are refused, each with the id quoted in the message.
  for (const std::string id : {"1234567890", "a1-B2-c3"}) {
    EXPECT_TRUE(check_asc_resource_id(id)) << id;
  }
  for (const std::string id : {"", "12/34", "12 34", "12?x", "ab#c", "caf\xC3\xA9", "..", "a.b"}) {
    const auto checked = check_asc_resource_id(id);
    ASSERT_FALSE(checked) << id;
    EXPECT_EQ(checked.error().message(), "invalid input: invalid resource id '" + id + "'");
  }
}

TEST(AscResources, ReadIdsFirstAndTextAttributesOnly) {
  // A resource with only an id reads with an empty name and bundle and no sku or locale; a null
  // sku counts as absent; a numeric id and a non-object both fail as a resource without id.
  const struct {
    json resource;
    std::string read;  // a summary of the record, or the error
  } kCases[] = {
      {{{"id", "1"}}, "app 1 name='' bundle='' sku=- locale=-"},
      {resource(
           "apps", "1",
           {{"name", "Notes"}, {"bundleId", "a.b"}, {"sku", nullptr}, {"primaryLocale", "en-US"}}),
       "app 1 name='Notes' bundle='a.b' sku=- locale=en-US"},
      {{{"id", 1}}, "unexpected App Store Connect response: resource without id"},
      {json::array(), "unexpected App Store Connect response: resource without id"},
  };
  for (const auto& c : kCases) {
    const auto app = parse_asc_app(c.resource);
    const std::string read = app ? "app " + app->id + " name='" + app->name + "' bundle='" +
                                       app->bundle_id + "' sku=" + app->sku.value_or("-") +
                                       " locale=" + app->primary_locale.value_or("-")
                                 : app.error().message();
    EXPECT_EQ(read, c.read) << c.resource;
  }

  // A lower-case platform is not recognised and reads as absent, and a null appVersionState falls
  // back to appStoreState.
  const auto version = parse_app_store_version(resource("appStoreVersions", "v1",
                                                        {{"versionString", "2.0"},
                                                         {"platform", "ios"},
                                                         {"appVersionState", nullptr},
                                                         {"appStoreState", "READY_FOR_SALE"}}));
  ASSERT_TRUE(version);
  EXPECT_EQ(version->platform, std::nullopt);
  EXPECT_EQ(version->state, "READY_FOR_SALE");
  // When both states are present, appVersionState wins.
  EXPECT_EQ(parse_app_store_version(resource("appStoreVersions", "v1",
                                             {{"platform", "MAC_OS"},
                                              {"appVersionState", "A"},
                                              {"appStoreState", "B"},
                                              {"versionString", "1"}}))
                ->state,
            "A");
  // versionString is required; an empty object reports the missing id rather than the missing
  // attribute.
  EXPECT_EQ(parse_app_store_version(resource("appStoreVersions", "v1")).error().message(),
            "unexpected App Store Connect response: missing attribute 'versionString'");
  EXPECT_EQ(parse_app_store_version(json::object()).error().message(),
            "unexpected App Store Connect response: resource without id");
  // A locale that is not a string counts as missing.
  EXPECT_EQ(parse_app_info_localization(resource("appInfoLocalizations", "l", {{"locale", 7}}))
                .error()
                .message(),
            "unexpected App Store Connect response: missing attribute 'locale'");
  // The app info state comes from appStoreState and is optional.
  EXPECT_EQ(parse_app_info(resource("appInfos", "i", {{"appStoreState", "PREPARE_FOR_SUBMISSION"}}))
                ->state,
            "PREPARE_FOR_SUBMISSION");
  EXPECT_EQ(parse_app_info(resource("appInfos", "i"))->state, std::nullopt);

  // Null, a null or array data member, and a top-level array all fail the single-resource read.
  for (const json& answer :
       {json(nullptr), json{{"data", nullptr}}, json{{"data", json::array()}}, json::array()}) {
    EXPECT_EQ(single_resource_data(answer).error().message(),
              "unexpected App Store Connect response: expected a single resource in 'data'")
        << answer;
  }
}

TEST(AscReads, ListWhatTheKeySeesPageByPage) {
  FakeAsc fake;
  // The first page links to the second through an absolute URL on the fake; the second has no next
  // link, which ends the listing.
  const fakes::Reply first(
      200, page({resource("apps", "1", {{"name", "One"}})}, fake.server.url("/v1/apps?cursor=2")));
  const fakes::Reply second(
      200, page({resource("apps", "2", {{"bundleId", "com.two"}, {"sku", "S2"}})}));
  // Four replies cover two full listings, since list_asc_apps and test_apple_console each page
  // through /v1/apps.
  fake.server.on("GET", "/v1/apps", {first, second, first, second});  // listed twice
  fake.server.on("GET", "/v1/apps/2/appStoreVersions",
                 {{200, page({resource("appStoreVersions", "v9", {{"versionString", "1.0"}}),
                              resource("appStoreVersions", "v10", {{"versionString", "1.1"}})})}});
  fake.server.on("GET", "/v1/apps/2/appInfos", {{200, page({})}});
  fake.server.on("GET", "/v1/appInfos/i1/appInfoLocalizations",
                 {{200, page({resource("appInfoLocalizations", "l1", {{"locale", "en-US"}})})}});
  fake.server.on("GET", "/v1/appStoreVersions/v10/appStoreVersionLocalizations",
                 {{200, page({resource("appStoreVersionLocalizations", "vl1",
                                       {{"locale", "de-DE"}, {"keywords", "a,b"}})})}});
  const auto client = fake.client();

  const auto apps = list_asc_apps(*client).value();
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].name, "One");
  EXPECT_EQ(apps[1].sku, "S2");
  // test_apple_console reports how many apps the key sees.
  EXPECT_EQ(test_apple_console(*client).value(), 2u);
  // MacOs adds filter[platform]=MAC_OS; no platform omits the filter, as the recorded targets
  // show.
  EXPECT_EQ(list_app_store_versions(*client, "2", AscPlatform::MacOs)->at(1).id, "v10");
  EXPECT_EQ(list_app_store_versions(*client, "2", std::nullopt)->size(), 2u);
  EXPECT_TRUE(list_app_infos(*client, "2")->empty());
  EXPECT_EQ(list_app_info_localizations(*client, "i1")->at(0).locale, "en-US");
  EXPECT_EQ(list_version_localizations(*client, "v10")->at(0).keywords, "a,b");

  std::vector<std::string> targets;
  for (const auto& sent : fake.sent()) targets.push_back(sent.target);
  // Only the first page carries limit and fields; later pages follow the next link as given.
  EXPECT_EQ(targets, (std::vector<std::string>{
                         "/v1/apps?limit=200&fields[apps]=name,bundleId,sku,primaryLocale",
                         "/v1/apps?cursor=2",
                         "/v1/apps?limit=200&fields[apps]=name,bundleId,sku,primaryLocale",
                         "/v1/apps?cursor=2",
                         "/v1/apps/2/appStoreVersions?limit=200&filter[platform]=MAC_OS",
                         "/v1/apps/2/appStoreVersions?limit=200",
                         "/v1/apps/2/appInfos?limit=200",
                         "/v1/appInfos/i1/appInfoLocalizations?limit=200",
                         "/v1/appStoreVersions/v10/appStoreVersionLocalizations?limit=200",
                     }));
}

TEST(AscReads, FailWholeOnABadIdOrResourceAndCountNoAppsAsSuccess) {
  FakeAsc fake;
  fake.server.on("GET", "/v1/apps", {{200, page({})}});
  // The second app info has no id, so the whole list fails rather than returning i1 alone.
  fake.server.on("GET", "/v1/apps/7/appInfos",
                 {{200, page({resource("appInfos", "i1"), json{{"type", "appInfos"}}})}});
  const auto client = fake.client();
  // No apps is a success with a count of zero.
  EXPECT_EQ(test_apple_console(*client).value(), 0u);
  EXPECT_EQ(list_app_infos(*client, "7").error().message(),
            "unexpected App Store Connect response: resource without id");
  // Snapshot of the request count: both bad ids must be refused before anything is sent.
  const std::size_t sent = fake.sent().size();
  EXPECT_EQ(list_app_store_versions(*client, "7/../x", std::nullopt).error().message(),
            "invalid input: invalid resource id '7/../x'");
  EXPECT_EQ(list_version_localizations(*client, "").error().message(),
            "invalid input: invalid resource id ''");
  EXPECT_EQ(fake.sent().size(), sent);
}

TEST(AscReads, MergeBothLocalizationsIntoOneListingPerLocale) {
  // Two app infos share en-US; only the first is read, so its name and subtitle win.
  const std::vector<AppInfoLocalization> infos = {
      {"a1", "fr-FR", "Notes FR", std::nullopt},
      {"a2", "en-US", "Notes", "Write it down"},
      {"a3", "en-US", "second en-US, not read", std::nullopt},
  };
  // Locales are matched exactly: en-us and en-US stay separate listings.
  const std::vector<VersionLocalization> versions = {
      {"v1", "en-us", "kw", "desc", "promo", "new", std::nullopt, std::nullopt},
      {"v2", "de-DE", "schlagwort", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt},
      {"v3", "en-US", "kw US", "desc US", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  const auto listings = merge_listing_locales(infos, versions);
  std::vector<std::string> locales;
  for (const auto& listing : listings) locales.push_back(listing.locale);
  // Listings come sorted by locale in byte order, which puts en-US before en-us.
  EXPECT_EQ(locales, (std::vector<std::string>{"de-DE", "en-US", "en-us", "fr-FR"}));
  // de-DE exists only on the version side, so it has keywords and nothing from an app info.
  EXPECT_EQ(listings[0], (quor_core::Listing{"de-DE", std::nullopt, std::nullopt, "schlagwort",
                                             std::nullopt, std::nullopt, std::nullopt}));
  // en-US joins app info a2 with version localization v3.
  EXPECT_EQ(listings[1], (quor_core::Listing{"en-US", "Notes", "Write it down", "kw US",
                                             std::nullopt, "desc US", std::nullopt}));
  // en-us has no matching app info, so it has no title, but keeps its promotional text.
  EXPECT_EQ(listings[2].title, std::nullopt);
  EXPECT_EQ(listings[2].promotional_text, "promo");
  EXPECT_EQ(listings[3].title, "Notes FR");
  EXPECT_EQ(listings[3].keywords, std::nullopt);
}

}  // namespace
}  // namespace console_apple
