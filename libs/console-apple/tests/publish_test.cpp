/*
 * Drives publish_app_store_listing and ensure_store_version against a fresh FakeAsc per case and
 * compares every request the fake recorded. accept_localization_writes makes the localization
 * writes succeed. The *_patch and *_post helpers build the bodies the publish is expected to send,
 * and requests() parses recorded bodies so JSON member order does not matter. The end-to-end test
 * chains the reads (version, app infos, both localization lists, merge) into an AscPublishContext
 * before publishing, and checks the whole request sequence in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console-apple/publish.h"
#include "console-apple/reads.h"
#include "console-apple/store_version.h"
#include "console-apple/versions.h"
#include "libs/console-apple/tests/fake_asc.h"
#include "quor-core/text/utf8.h"

namespace console_apple {
namespace {

using nlohmann::json;
using quor_core::FieldChange;
using quor_core::Listing;
using quor_core::ListingField;
using testing::FakeAsc;
using testing::page;
using testing::resource;
using testing::single;

// A request as sent, its body as JSON (member order is no contract).
struct Request {
  std::string method;
  std::string target;
  // Null when the request had no body, so expected GETs are written with nullptr.
  json body;

  friend bool operator==(const Request&, const Request&) = default;
  // GoogleTest calls this to print a Request when an EXPECT_EQ on vectors of them fails.
  friend void PrintTo(const Request& r, std::ostream* os) {
    *os << r.method << " " << r.target << " " << r.body.dump();
  }
};

std::vector<Request> requests(const FakeAsc& fake) {
  std::vector<Request> out;
  for (const auto& sent : fake.sent()) {
    // An empty body stays null rather than being parsed; a non-empty body that is not JSON makes
    // json::parse throw.
    out.push_back({sent.method, sent.target, sent.body.empty() ? json() : json::parse(sent.body)});
  }
  return out;
}

// Answers every write of a localization with one that reads.
void accept_localization_writes(FakeAsc& fake) {
  // Each kind gets a 201 for creates and a 200 for updates; only the ids vl-en and ai-en, the ones
  // en_us_context uses, are routed for PATCH.
  for (const std::string kind : {"appStoreVersionLocalizations", "appInfoLocalizations"}) {
    // The answer carries an id and a locale so the publish can read it back as a resource; a
    // create answered without an id fails, as a later test shows.
    const std::string answer = single(resource(kind, "written", {{"locale", "xx"}}));
    fake.server.on("POST", "/v1/" + kind, {{201, answer}});
    for (const std::string id : {"vl-en", "ai-en"}) {
      fake.server.on("PATCH", "/v1/" + kind + "/" + id, {{200, answer}});
    }
  }
}

// The bodies the publish sends: an update of the localization `id` of
// `type`, or a new one under its parent.
json patch_body(std::string_view type, std::string_view id, json attributes) {
  return {{"data", {{"type", type}, {"id", id}, {"attributes", attributes}}}};
}

json post_body(std::string_view type, std::string_view parent_relation,
               std::string_view parent_type, std::string_view parent_id, json attributes) {
  // A create has no id; it names the parent version or app info through a relationship.
  return {{"data",
           {{"type", type},
            {"attributes", attributes},
            {"relationships",
             {{parent_relation, {{"data", {{"type", parent_type}, {"id", parent_id}}}}}}}}}};
}

json version_patch(std::string_view id, json attributes) {
  return patch_body("appStoreVersionLocalizations", id, std::move(attributes));
}

// ver-1 matches en_us_context; the end-to-end test passes the id it read.
json version_post(json attributes, std::string_view version_id = "ver-1") {
  return post_body("appStoreVersionLocalizations", "appStoreVersion", "appStoreVersions",
                   version_id, std::move(attributes));
}

json info_patch(std::string_view id, json attributes) {
  return patch_body("appInfoLocalizations", id, std::move(attributes));
}

json info_post(json attributes) {
  return post_body("appInfoLocalizations", "appInfo", "appInfos", "info-1", std::move(attributes));
}

// The en-US primary: app info localization ai-en named Notes with no subtitle, version
// localization vl-en with keywords notes,memo, description Take notes. and promotional text New!,
// and editable app info info-1.
AscPublishContext en_us_context() {
  return {"ver-1",
          {{"ai-en", "en-US", "Notes", std::nullopt}},
          {{"vl-en", "en-US", "notes,memo", "Take notes.", "New!", std::nullopt, std::nullopt,
            std::nullopt}},
          AppInfo{"info-1", "PREPARE_FOR_SUBMISSION"},
          "en-US"};
}

// Only the locale is set; every other field stays unset, which the cases below treat as leaving
// that field alone.
Listing listing(std::string locale) {
  Listing out;
  out.locale = std::move(locale);
  return out;
}

TEST(AscPublish, WritesOnlyWhatChangedAndReportsEachLocale) {
  // Expected errors and notes, spelled as publish_app_store_listing reports them.
  const std::string locked =
      "invalid input: name/subtitle are locked: no app info is in an editable state";
  const std::string copied = "description copied from primary locale en-US";
  const std::string name_needed = "name required to add this locale's app info; subtitle skipped";
  struct Case {
    std::string name;
    AscPublishContext context;
    Listing listing;
    std::vector<Request> sent;
    PublishAction action;
    std::vector<FieldChange> fields;
    std::vector<std::string> notes;
    std::optional<std::string> error;
  };
  // Three variants of the base context: no editable app info, a version localization id that fails
  // the id check, and a primary locale with no description to copy.
  AscPublishContext no_app_info = en_us_context();
  no_app_info.editable_app_info.reset();
  AscPublishContext bad_id = en_us_context();
  bad_id.version_localizations[0].id = "vl/1";
  AscPublishContext primary_without_description = en_us_context();
  primary_without_description.version_localizations[0].description.reset();

  Listing same = listing("en-US");
  same.title = "Notes";
  same.keywords = "notes,memo";
  same.description = "Take notes.";
  same.promotional_text = "New!";
  // A padded lower-case locale still matches en-US; the title equals the stored name, so only the
  // promotional text is written.
  Listing promo = listing(" en-us ");
  promo.promotional_text = "Now faster";
  promo.title = "Notes";
  Listing french = listing("fr-FR");
  french.keywords = "notes";
  Listing subtitle_only = listing("fr-FR");
  subtitle_only.subtitle = "Écrire";
  // An empty subtitle over an absent one counts as no change.
  Listing empty_subtitle = listing("en-US");
  empty_subtitle.subtitle = "";
  Listing retitled = listing("en-US");
  retitled.title = "Notes Pro";
  retitled.keywords = "pro";
  // Changes keywords on the version side and title plus subtitle on the app info side, so two
  // writes are attempted.
  Listing both = listing("en-US");
  both.keywords = "too long";
  both.title = "Notes Pro";
  both.subtitle = "Faster";

  // Traces: a new fr-FR version localization takes the primary's description and notes it. A
  // subtitle for a locale with no app info localization and no title is skipped with a note, and
  // with nothing else to create the action stays Unchanged. With no editable app info, the
  // keywords PATCH still goes out but the title change makes the publish Failed. A bad version id
  // is refused without a request, while the app info PATCH is still sent and its changes kept.
  const std::vector<Case> cases = {
      {"unchanged", en_us_context(), same, {}, PublishAction::Unchanged, {}, {}, std::nullopt},
      {"trimmed locale, any case",
       en_us_context(),
       promo,
       {{"PATCH", "/v1/appStoreVersionLocalizations/vl-en",
         version_patch("vl-en", {{"promotionalText", "Now faster"}})}},
       PublishAction::Updated,
       {{ListingField::PromotionalText, "New!", "Now faster"}},
       {},
       std::nullopt},
      {"new locale copies the description",
       en_us_context(),
       french,
       {{"POST", "/v1/appStoreVersionLocalizations",
         version_post(
             {{"keywords", "notes"}, {"description", "Take notes."}, {"locale", "fr-FR"}})}},
       PublishAction::Created,
       {{ListingField::Keywords, std::nullopt, "notes"},
        {ListingField::Description, std::nullopt, "Take notes."}},
       {copied},
       std::nullopt},
      {"subtitle without a name",
       primary_without_description,
       subtitle_only,
       {},
       PublishAction::Unchanged,
       {},
       {name_needed},
       std::nullopt},
      {"subtitle without a name, description copied",
       en_us_context(),
       subtitle_only,
       {{"POST", "/v1/appStoreVersionLocalizations",
         version_post({{"description", "Take notes."}, {"locale", "fr-FR"}})}},
       PublishAction::Created,
       {{ListingField::Description, std::nullopt, "Take notes."}},
       {copied, name_needed},
       std::nullopt},
      {"empty subtitle over none",
       en_us_context(),
       empty_subtitle,
       {},
       PublishAction::Unchanged,
       {},
       {},
       std::nullopt},
      {"app info locked",
       no_app_info,
       retitled,
       {{"PATCH", "/v1/appStoreVersionLocalizations/vl-en",
         version_patch("vl-en", {{"keywords", "pro"}})}},
       PublishAction::Failed,
       {{ListingField::Keywords, "notes,memo", "pro"}},
       {},
       locked},
      {"bad localization id",
       bad_id,
       both,
       {{"PATCH", "/v1/appInfoLocalizations/ai-en",
         info_patch("ai-en", {{"name", "Notes Pro"}, {"subtitle", "Faster"}})}},
       PublishAction::Failed,
       {{ListingField::Title, "Notes", "Notes Pro"},
        {ListingField::Subtitle, std::nullopt, "Faster"}},
       {},
       "invalid input: invalid resource id 'vl/1'"},
  };
  for (const Case& c : cases) {
    // A fresh fake per case, so routes and recorded requests do not carry over.
    FakeAsc fake;
    accept_localization_writes(fake);
    const PublishChange change = publish_app_store_listing(*fake.client(), c.context, c.listing);
    EXPECT_EQ(requests(fake), c.sent) << c.name;
    // The reported locale is trimmed but keeps its case: " en-us " comes back as "en-us".
    EXPECT_EQ(change.locale, quor_core::utf8::trim_white_space(c.listing.locale)) << c.name;
    EXPECT_EQ(change.action, c.action) << c.name;
    EXPECT_EQ(change.fields, c.fields) << c.name;
    EXPECT_EQ(change.notes, c.notes) << c.name;
    EXPECT_EQ(change.error, c.error) << c.name;
  }
}

TEST(AscPublish, KeepsTheChangesThatWentThroughWhenTheOtherRequestFails) {
  FakeAsc fake;
  accept_localization_writes(fake);
  // Registered after accept_localization_writes, this 409 is what the version localization PATCH
  // gets, while the app info PATCH still gets 200.
  fake.server.on("PATCH", "/v1/appStoreVersionLocalizations/vl-en",
                 {{409, R"({"errors":[{"detail":"keywords too long"}]})"}});
  Listing listing;
  listing.locale = "en-US";
  listing.keywords = "way too long";
  listing.title = "Notes Pro";
  listing.subtitle = "Faster";
  const PublishChange change = publish_app_store_listing(*fake.client(), en_us_context(), listing);
  EXPECT_EQ(change.action, PublishAction::Failed);
  // The error text combines the status and the error detail from the answer.
  EXPECT_EQ(change.error, "App Store Connect API error 409: keywords too long");
  // Keywords failed, so only the title and subtitle from the app info write that went through are
  // reported.
  EXPECT_EQ(change.fields,
            (std::vector<FieldChange>{{ListingField::Title, "Notes", "Notes Pro"},
                                      {ListingField::Subtitle, std::nullopt, "Faster"}}));

  // Both failing: both texts; a create answered without a resource fails too.
  fake.server.on("POST", "/v1/appStoreVersionLocalizations",
                 {{409, R"({"errors":[{"detail":"keywords too long"}]})"}});
  // A 201 whose data is an empty object: the create reports a resource without id.
  fake.server.on("POST", "/v1/appInfoLocalizations", {{201, single(json::object())}});
  Listing french = listing;
  french.locale = "fr-FR";
  const PublishChange both = publish_app_store_listing(*fake.client(), en_us_context(), french);
  // Both error texts are joined with "; ", the version localization's first.
  EXPECT_EQ(both.error,
            "App Store Connect API error 409: keywords too long; unexpected App Store Connect "
            "response: resource without id");
  EXPECT_TRUE(both.fields.empty());
}

TEST(AscPublish, ReadsAnAppsListingThenPublishesWhatChangedInOrder) {
  FakeAsc fake;
  // v-live is released; v-next (1.1, PREPARE_FOR_SUBMISSION) is what ensure_store_version reuses
  // for " 1.1 ".
  fake.server.on(
      "GET", "/v1/apps/app-1/appStoreVersions",
      {{200, page({resource("appStoreVersions", "v-live",
                            {{"versionString", "1.0"}, {"appStoreState", "READY_FOR_SALE"}}),
                   resource("appStoreVersions", "v-next",
                            {{"versionString", "1.1"},
                             {"appVersionState", "PREPARE_FOR_SUBMISSION"}})})}});
  // Of the two app infos, the requests below show info-1 is the one treated as editable.
  fake.server.on(
      "GET", "/v1/apps/app-1/appInfos",
      {{200, page({resource("appInfos", "info-live", {{"state", "READY_FOR_DISTRIBUTION"}}),
                   resource("appInfos", "info-1", {{"state", "PREPARE_FOR_SUBMISSION"}})})}});
  fake.server.on("GET", "/v1/appInfos/info-1/appInfoLocalizations",
                 {{200, page({resource("appInfoLocalizations", "ai-en",
                                       {{"locale", "en-US"}, {"name", "Notes"}})})}});
  fake.server.on(
      "GET", "/v1/appStoreVersions/v-next/appStoreVersionLocalizations",
      {{200, page({resource(
                 "appStoreVersionLocalizations", "vl-en",
                 {{"locale", "en-US"}, {"keywords", "notes"}, {"description", "Take notes."}})})}});
  accept_localization_writes(fake);
  const auto client = fake.client();

  // The version the user names, with the blanks a form may leave.
  const SettledVersion version =
      ensure_store_version(*client, "app-1", " 1.1 ", AscPlatform::Ios).value();
  EXPECT_EQ(version.action.kind, VersionActionKind::Reused);
  const auto infos = list_app_infos(*client, "app-1").value();
  const AppInfo* editable = find_editable_app_info(infos);
  ASSERT_NE(editable, nullptr);
  // The context is assembled from the same reads a caller would make, with en-US as the primary
  // locale.
  AscPublishContext context{
      version.version.id, list_app_info_localizations(*client, editable->id).value(),
      list_version_localizations(*client, version.version.id).value(), *editable, "en-US"};
  // The single en-US listing takes its title from the app info localization and its description
  // from the version localization.
  std::vector<Listing> listings =
      merge_listing_locales(context.app_info_localizations, context.version_localizations);
  ASSERT_EQ(listings.size(), 1u);
  EXPECT_EQ(listings[0].title, "Notes");
  EXPECT_EQ(listings[0].description, "Take notes.");

  // Editing the description gives an update; the new de-DE listing gives a create.
  listings[0].description = "Take notes, fast.";
  Listing german = listing("de-DE");
  german.title = "Notizen";
  german.keywords = "notizen";
  listings.push_back(german);
  std::vector<PublishAction> actions;
  for (const Listing& each : listings) {
    actions.push_back(publish_app_store_listing(*client, context, each).action);
  }
  EXPECT_EQ(actions, (std::vector<PublishAction>{PublishAction::Updated, PublishAction::Created}));

  // The four reads come first. Then only the changed description is PATCHed, and de-DE is created
  // on the version side under v-next, carrying the copied description, before its app info
  // localization is created with the name.
  const std::vector<Request> expected = {
      {"GET", "/v1/apps/app-1/appStoreVersions?limit=200&filter[platform]=IOS", nullptr},
      {"GET", "/v1/apps/app-1/appInfos?limit=200", nullptr},
      {"GET", "/v1/appInfos/info-1/appInfoLocalizations?limit=200", nullptr},
      {"GET", "/v1/appStoreVersions/v-next/appStoreVersionLocalizations?limit=200", nullptr},
      {"PATCH", "/v1/appStoreVersionLocalizations/vl-en",
       version_patch("vl-en", {{"description", "Take notes, fast."}})},
      {"POST", "/v1/appStoreVersionLocalizations",
       version_post({{"keywords", "notizen"}, {"description", "Take notes."}, {"locale", "de-DE"}},
                    "v-next")},
      {"POST", "/v1/appInfoLocalizations", info_post({{"name", "Notizen"}, {"locale", "de-DE"}})},
  };
  EXPECT_EQ(requests(fake), expected);
  // Every write carries a JSON Content-Type, and every request, reads included, carries a bearer
  // token.
  for (const auto& sent : fake.server.requests()) {
    if (sent.method != "GET") {
      EXPECT_EQ(sent.header("Content-Type"), "application/json") << sent.path;
    }
    EXPECT_TRUE(sent.header("Authorization").starts_with("Bearer ey")) << sent.path;
  }
}

TEST(AscStoreVersion, TrimsTheWantedStringOnceAndUsesItThroughout) {
  // An editable 2.1 (REJECTED in appVersionState) and a released 2.1 (READY_FOR_SALE in
  // appStoreState).
  const json editable_2_1 = resource("appStoreVersions", "ed",
                                     {{"versionString", "2.1"}, {"appVersionState", "REJECTED"}});
  const json released_2_1 = resource(
      "appStoreVersions", "old", {{"versionString", "2.1"}, {"appStoreState", "READY_FOR_SALE"}});
  const std::string list = "/v1/apps/app-1/appStoreVersions?limit=200&filter[platform]=IOS";
  // Each case lists one version and a wanted string with surrounding white space. The editable one
  // is reused for the same string or renamed with a PATCH for another, while a released one blocks
  // its own string and leads to a POST for a new one.
  const struct {
    json listed;
    std::string wanted;
    std::string result;  // action and version string, or the error
    std::vector<Request> writes;
  } kCases[] = {
      {editable_2_1, " 2.1 ", "reused 2.1", {}},
      {editable_2_1,
       "2.2\n",
       "renamed from 2.1 to 2.2",
       {{"PATCH",
         "/v1/appStoreVersions/ed",
         {{"data",
           {{"type", "appStoreVersions"},
            {"id", "ed"},
            {"attributes", {{"versionString", "2.2"}}}}}}}}},
      {released_2_1,
       "\t2.1",
       "invalid input: version 2.1 already exists and is not editable; pick a newer version",
       {}},
      {released_2_1,
       " 2.2",
       "created 2.2",
       {{"POST",
         "/v1/appStoreVersions",
         {{"data",
           {{"type", "appStoreVersions"},
            {"attributes", {{"platform", "IOS"}, {"versionString", "2.2"}}},
            {"relationships", {{"app", {{"data", {{"type", "apps"}, {"id", "app-1"}}}}}}}}}}}}},
  };
  for (const auto& c : kCases) {
    FakeAsc fake;
    fake.server.on("GET", "/v1/apps/app-1/appStoreVersions", {{200, page({c.listed})}});
    // One answer for both PATCH and POST; its versionString 2.2 is what the renamed and created
    // results show.
    const std::string written =
        single(resource("appStoreVersions", "new",
                        {{"versionString", "2.2"}, {"appVersionState", "PREPARE_FOR_SUBMISSION"}}));
    fake.server.on("PATCH", "/v1/appStoreVersions/ed", {{200, written}});
    fake.server.on("POST", "/v1/appStoreVersions", {{201, written}});
    const auto settled = ensure_store_version(*fake.client(), "app-1", c.wanted, AscPlatform::Ios);
    std::string result;
    if (!settled) {
      result = settled.error().message();
    } else if (settled->action.kind == VersionActionKind::Reused) {
      result = "reused " + settled->version.version_string;
    } else if (settled->action.kind == VersionActionKind::Renamed) {
      // from holds the previous version string; "?" shows up only if it is missing.
      result = "renamed from " + settled->action.from.value_or("?") + " to " +
               settled->version.version_string;
    } else {
      result = "created " + settled->version.version_string;
    }
    EXPECT_EQ(result, c.result) << c.wanted;
    // Every case starts with the single list read; writes follow only when needed.
    std::vector<Request> expected = {{"GET", list, nullptr}};
    expected.insert(expected.end(), c.writes.begin(), c.writes.end());
    EXPECT_EQ(requests(fake), expected) << c.wanted;
  }

  // Malformed or blank strings fail before any request, and the message shows the trimmed string,
  // so "  " is reported as ''.
  for (const std::string wanted : {"1.2.x", "1..2", "", "  "}) {
    FakeAsc fake;
    const auto settled = ensure_store_version(*fake.client(), "app-1", wanted, AscPlatform::Ios);
    ASSERT_FALSE(settled) << wanted;
    EXPECT_EQ(settled.error().message(),
              "invalid input: invalid version string '" +
                  std::string(quor_core::utf8::trim_white_space(wanted)) + "'");
    EXPECT_TRUE(fake.sent().empty());
  }
}

}  // namespace
}  // namespace console_apple
